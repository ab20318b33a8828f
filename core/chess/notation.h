// Move notation: UCI (e2e4, e7e8q) and SAN (Nf3, exd6, O-O, e8=Q+).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "chess/position.h"

namespace pawnforge::chess {

std::optional<Move> readUciMove(std::string_view text);
std::string writeUciMove(const Move& move);

// `move` must be legal in `pos`.
std::string writeSan(const Position& pos, const Move& move);
// The one legal move the text describes; castling comes back king-onto-rook (e1h1).
std::optional<Move> readSan(const Position& pos, std::string_view text);

}  // namespace pawnforge::chess
