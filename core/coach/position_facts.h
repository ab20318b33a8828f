// What the coach may say about a position without any search: short French sentences that are
// true by construction (check, material, attacked and undefended pieces, forks, pins, undeveloped
// pieces, the king in the centre) and the full inventory of the pieces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "chess/types.h"

namespace pawnforge::coach {

inline constexpr std::size_t kMaxFacts = 14;

// At most 14 sentences, seen from `player`'s side ("du joueur") against the other ("adverse");
// none when the FEN is not a legal position.
std::vector<std::string> positionFacts(std::string_view fen, chess::Color player);

// "Blancs : roi e1, dame d1, tour a1 h1, …. Noirs : …. Trait aux Blancs."; empty when the FEN
// is not a legal position.
std::string describeBoard(std::string_view fen);

// "pion", "cavalier", "fou", "tour", "dame", "roi".
std::string_view pieceWord(chess::Role role);

}  // namespace pawnforge::coach
