/*
 * Builds the text around a coach's answer as plain strings: a retry prompt naming the rejected
 * mentions, a fallback list of facts, and the closing engine advice. It also finds the moves a
 * request names, which serve as the allowed moves for the grounding check, and the best move in
 * words. allowedMovesOf replays SAN on game trees built from the request's FEN, and bestMoveWords
 * falls back to describeMove.
 */
#include "coach/coach_reply.h"

#include "chess/game_tree.h"
#include "chess/notation.h"
#include "chess/rules.h"
#include "coach/french_text.h"

namespace pawnforge::coach {

std::string retryQuestion(std::string_view question, const std::vector<std::string>& mentions) {
  std::string list;
  // Entries are joined with ", ", so {"tour h5", "e2-e4"} gives "tour h5, e2-e4".
  for (std::size_t i = 0; i < mentions.size(); ++i) list += (i ? ", " : "") + mentions[i];
  return std::string(question) + "\n(Ta réponse précédente citait des éléments faux : " + list + ". Recommence sans eux.)";
}

std::string factsReply(const std::vector<std::string>& facts) {
  std::string reply = "Voici ce qui est sûr dans cette position :";
  for (const auto& fact : facts) reply += "\n• " + fact;
  return reply;
}

std::string withEngineAdvice(std::string reply, const std::optional<std::string>& bestMoveText) {
  // An empty text counts as no advice, so no sentence with a blank move is appended.
  if (bestMoveText && !bestMoveText->empty()) reply += "\n\nStockfish conseille : " + *bestMoveText + ".";
  return reply;
}

std::vector<AllowedMove> allowedMovesOf(const CoachRequest& request) {
  std::vector<AllowedMove> allowed;
  auto tree = chess::GameTree::create(request.fen);
  if (!tree) return allowed;
  // Records the FEN before the move with the UCI of the node playSan reached; false when the SAN
  // cannot be played from the line's current position.
  auto allow = [&](chess::GameTree& line, std::string_view san) {
    const std::string before = line.current().fen;
    const chess::GameNode* node = line.playSan(san);
    if (!node) return false;
    allowed.push_back({before, *node->uci});
    return true;
  };
  if (request.bestMoveSan) {
    // The best move gets its own tree, built from the same FEN as `tree`, so playing it does not
    // advance the continuation's line.
    auto best = chess::GameTree::create(request.fen);
    allow(*best, *request.bestMoveSan);
  }
  for (const auto& san : request.pvSan) {
    // The continuation stops at its first unplayable move, because every later move would be read
    // from the wrong position.
    if (!allow(*tree, san)) break;
  }
  return allowed;
}

std::optional<std::string> bestMoveWords(const CoachRequest& request) {
  if (request.bestMoveText && !request.bestMoveText->empty()) return request.bestMoveText;
  if (!request.bestMoveSan) return std::nullopt;
  auto pos = chess::positionFromFen(request.fen);
  if (!pos) return std::nullopt;
  auto move = chess::readSan(*pos, *request.bestMoveSan);
  if (!move) return std::nullopt;
  return describeMove(request.fen, chess::writeUciMove(*move));
}

}  // namespace pawnforge::coach
