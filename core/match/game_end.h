// How a game ends: the reason, the winner (none for a draw) and the French result text. The
// draws FIDE makes automatic (fivefold repetition, the 75-move rule) end the game here too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "chess/game_tree.h"
#include "chess/types.h"

namespace pawnforge::match {

enum class EndReason {
  Checkmate,
  Stalemate,
  Insufficient,
  Repetition,        // the same position a fifth time
  SeventyFiveMoves,  // 75 moves by each side without a capture or a pawn move
  Timeout,
  TimeoutDraw,       // a flag fell, but the other side could not mate by any legal sequence
  Resign,
};

struct GameEnd {
  EndReason reason = EndReason::Checkmate;
  std::optional<chess::Color> winner;  // none: a draw
  friend bool operator==(const GameEnd&, const GameEnd&) = default;
};

// "checkmate", "stalemate", "insufficient", "repetition", "seventy_five_moves", "timeout",
// "timeout_draw", "resign".
std::string_view reasonName(EndReason reason);
std::optional<EndReason> parseReason(std::string_view name);

// "Échec et mat, victoire des Blancs", "Pat", "Matériel insuffisant", "Nulle par répétition",
// "Nulle (règle des 75 coups)", "Temps écoulé, victoire des Noirs", "Temps écoulé, match nul",
// "Abandon".
std::string resultText(const GameEnd& end);

// "win", "loss" or "draw" for the player of `player`.
std::string_view playerResult(const GameEnd& end, chess::Color player);

// The end reached in the tree's current position, if any: checkmate, stalemate, insufficient
// material, then fivefold repetition and the 75-move rule (a mate on the 75th move stands).
std::optional<GameEnd> judgePosition(const chess::GameTree& tree);

// `flagged` ran out of time in `tree`'s current position: the other side wins, unless it has
// too little material to mate by any legal sequence, which is a draw.
GameEnd flagFell(const chess::GameTree& tree, chess::Color flagged);

GameEnd resignation(chess::Color resigning);

}  // namespace pawnforge::match
