/*
 * Decides how a game ends and names it. judgePosition checks the current position for mate,
 * stalemate and automatic draws, while flagFell and resignation build the other ends. The table
 * turns reasons into wire names and back, and resultText and playerResult give the French text and
 * the player's outcome.
 */
#include "match/game_end.h"

#include <array>
#include <utility>

#include "chess/rules.h"

namespace pawnforge::match {
namespace {

// This one table serves both reasonName and parseReason, so a reason missing from it has no name
// either way.
constexpr std::array<std::pair<EndReason, std::string_view>, 8> kReasonNames{{
    {EndReason::Checkmate, "checkmate"},
    {EndReason::Stalemate, "stalemate"},
    {EndReason::Insufficient, "insufficient"},
    {EndReason::Repetition, "repetition"},
    {EndReason::SeventyFiveMoves, "seventy_five_moves"},
    {EndReason::Timeout, "timeout"},
    {EndReason::TimeoutDraw, "timeout_draw"},
    {EndReason::Resign, "resign"},
}};

constexpr int kFivefold = 5;
constexpr int kSeventyFiveMovesPlies = 150;

std::string sideWord(chess::Color side) { return side == chess::Color::White ? "Blancs" : "Noirs"; }

}  // namespace

std::string_view reasonName(EndReason reason) {
  for (const auto& [value, name] : kReasonNames) {
    if (value == reason) return name;
  }
  // A reason absent from the table gives an empty name.
  return {};
}

std::optional<EndReason> parseReason(std::string_view name) {
  for (const auto& [value, text] : kReasonNames) {
    if (text == name) return value;
  }
  return std::nullopt;
}

std::string resultText(const GameEnd& end) {
  switch (end.reason) {
    case EndReason::Checkmate:
      // An end without a winner reads as a victory for the Blancs.
      return "Échec et mat, victoire des " + sideWord(end.winner.value_or(chess::Color::White));
    case EndReason::Stalemate:
      return "Pat";
    case EndReason::Insufficient:
      return "Matériel insuffisant";
    case EndReason::Repetition:
      return "Nulle par répétition";
    case EndReason::SeventyFiveMoves:
      return "Nulle (règle des 75 coups)";
    case EndReason::Timeout:
      return "Temps écoulé, victoire des " + sideWord(end.winner.value_or(chess::Color::White));
    case EndReason::TimeoutDraw:
      return "Temps écoulé, match nul";
    case EndReason::Resign:
      return "Abandon";
  }
  return {};
}

std::string_view playerResult(const GameEnd& end, chess::Color player) {
  if (!end.winner) return "draw";
  return *end.winner == player ? "win" : "loss";
}

std::optional<GameEnd> judgePosition(const chess::GameTree& tree) {
  const chess::GameNode& node = tree.current();
  auto pos = tree.currentPosition();
  // With no current position, no end is judged.
  if (!pos) return std::nullopt;
  const bool canMove = pos->hasLegalMove();
  // No legal move while in check is mate, won by the side that just moved; without check the same
  // case falls through to stalemate.
  if (!canMove && pos->isCheck()) return GameEnd{EndReason::Checkmate, chess::opposite(pos->turn())};
  if (!canMove) return GameEnd{EndReason::Stalemate, std::nullopt};
  // The mate and stalemate tests run first, so a mate that also reaches the repetition or 75-move
  // count is judged a checkmate.
  if (pos->isInsufficientMaterial()) return GameEnd{EndReason::Insufficient, std::nullopt};
  if (tree.repetitionCount() >= kFivefold) return GameEnd{EndReason::Repetition, std::nullopt};
  // 150 half-moves are 75 moves by each side.
  if (node.halfmoves >= kSeventyFiveMovesPlies) return GameEnd{EndReason::SeventyFiveMoves, std::nullopt};
  return std::nullopt;
}

GameEnd flagFell(const chess::GameTree& tree, chess::Color flagged) {
  const chess::Color other = chess::opposite(flagged);
  auto pos = tree.currentPosition();
  // If the side still on time lacks mating material, the fallen flag gives a draw instead of a
  // win.
  if (pos && pos->hasInsufficientMaterial(other)) return GameEnd{EndReason::TimeoutDraw, std::nullopt};
  return GameEnd{EndReason::Timeout, other};
}

// The resigning side's opponent wins.
GameEnd resignation(chess::Color resigning) { return GameEnd{EndReason::Resign, chess::opposite(resigning)}; }

}  // namespace pawnforge::match
