/*
 * Chooses the bot's move in two steps around one engine request. planBotMove checks the FEN and
 * the game state, then either commits to a legal book move, asking the engine only to evaluate the
 * position after it, or asks for six candidate lines at an Elo-based depth. finishBotMove returns
 * the book move with that evaluation, or turns the candidates to the mover's view and lets
 * rankCandidates pick. chooseBotMove chains the two with a synchronous analyser and passes the
 * same request and random source to both steps.
 */
#include "bots/bot_move.h"

#include "bots/opening_book.h"
#include "bots/playstyles.h"
#include "bots/rank_candidates.h"
#include "chess/game_tree.h"
#include "chess/notation.h"
#include "chess/rules.h"

namespace pawnforge::bots {

namespace {

constexpr std::string_view kGameOver = "La partie est déjà terminée.";

// True when playing the SAN moves from the initial position reaches `pos` (counters aside).
bool reachedFromStart(const std::vector<std::string>& movesSan, const chess::Position& pos) {
  // Replays the SAN list from the standard position; any move that cannot be read in the replayed
  // position gives false.
  chess::Position walk = chess::Position::standard();
  for (const auto& san : movesSan) {
    auto move = chess::readSan(walk, san);
    if (!move) return false;
    walk.play(*move);
  }
  chess::Setup a = walk.toSetup(), b = pos.toSetup();
  // Move counters are left out, so the same position reached with different clocks still matches.
  return a.board == b.board && a.turn == b.turn && a.castlingRooks == b.castlingRooks && a.epSquare == b.epSquare;
}

}  // namespace

Result<BotPlan, std::string> planBotMove(const BotMoveRequest& request, const UniformSource& random) {
  auto tree = chess::GameTree::create(request.fen);
  if (!tree) return fail(tree.error());
  // A finished game is rejected before any book or engine work.
  if (tree->getStatus().isGameOver) return fail(std::string(kGameOver));

  BotPlan plan;
  // Reached only after GameTree::create has accepted the same FEN.
  auto pos = chess::positionFromFen(request.fen);
  if (reachedFromStart(request.movesSan, *pos)) {
    if (auto san = bookMove(request.movesSan, request.bot.playstyle, random)) {
      // Playing the book SAN in the tree tests its legality; an illegal or unreadable move falls
      // through to the engine search.
      if (const chess::GameNode* node = tree->playSan(*san)) {
        plan.bookUci = node->uci;
        plan.bookSan = node->san;
        // For a book move the engine evaluates the position after it, at depth 8 with one line.
        plan.ask = {node->fen, 8, 1};
        return plan;
      }
    }
  }
  // Otherwise the current position is searched with six lines; for example, Elo 1200 gives depth
  // 9.
  plan.ask = {request.fen, searchDepthForElo(request.bot.elo), 6};
  return plan;
}

Result<BotMove, std::string> finishBotMove(const BotMoveRequest& request, const BotPlan& plan,
                                           const analysis::LineAnalysis& answer, const UniformSource& random) {
  BotMove move;
  if (plan.bookUci) {
    move.uci = *plan.bookUci;
    move.san = plan.bookSan.value_or(*plan.bookUci);
    // The book move's eval is the engine's first line, or 0 when there is none, so this branch
    // never fails.
    move.evalCpWhite = answer.lines.empty() ? 0 : answer.lines.front().evalCpWhite;
    move.source = "opening_book";
    move.flavorLine = std::string(kBookLine);
    return move;
  }
  if (answer.lines.empty()) return fail(std::string("Aucun coup proposé par le moteur"));
  // Candidates are scored from the mover's side: with Black to move, an evalCpWhite of -50 becomes
  // +50.
  const int sign = answer.turn == chess::Color::White ? 1 : -1;
  std::vector<Candidate> candidates;
  for (const auto& line : answer.lines) candidates.push_back({line.bestUci, line.evalCpWhite * sign});
  auto choice = rankCandidates(request.fen, candidates, request.bot.elo, request.bot.playstyle, random);
  if (!choice) return fail(std::string("Aucun coup légal proposé par le moteur"));
  move.uci = choice->uci;
  move.san = choice->san;
  // Starts from the first line's eval and replaces it with the eval of the line whose move was
  // chosen.
  move.evalCpWhite = answer.lines.front().evalCpWhite;
  for (const auto& line : answer.lines)
    if (line.bestUci == choice->uci) {
      move.evalCpWhite = line.evalCpWhite;
      break;
    }
  move.source = "style_engine";
  move.flavorLine = choice->flavorLine;
  return move;
}

Result<BotMove, std::string> chooseBotMove(const BotMoveRequest& request, const SyncLineAnalyser& analyser,
                                           const UniformSource& random) {
  auto plan = planBotMove(request, random);
  if (!plan) return fail(plan.error());
  auto answer = analyser(plan->ask.fen, plan->ask.depth, plan->ask.multipv);
  if (!answer) return fail(answer.error());
  return finishBotMove(request, *plan, *answer, random);
}

}  // namespace pawnforge::bots
