/*
 * Turns a PGN into a move-by-move review in two stages, with the engine work in between.
 * readPgnHeaders and planReview pull out the tags and walk the main line into matching lists of
 * plies and positions, capped at kMaxReviewedPlies. assembleReview then pairs each ply with the
 * engine answers for the positions before and after it. The plan is indexed so that ply i moves
 * from fens[i] to fens[i+1], so the caller must fill the analyses vector in fens order. Per-move
 * judgement, text and per-side tallies come from judgeMove, the coach text helpers and
 * SideSummaryBuilder.
 */
#include "analysis/review.h"

#include <cctype>

#include "chess/game_tree.h"
#include "chess/rules.h"
#include "coach/french_text.h"

namespace pawnforge::analysis {

namespace {

// Matches the six characters std::isspace accepts in the C locale, as a fixed set.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Narrows the view from both ends and copies only once at the end, so input that is all blanks
// gives an empty string.
std::string trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// Compares byte by byte with ASCII case folding. The unsigned char cast keeps tolower defined for
// bytes above 127.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The first `[Name "value"]` in the text (name case-insensitive, value without quotes).
std::optional<std::string> findTag(std::string_view text, std::string_view name) {
  // Tries every '[' in turn, so a candidate that fails to match does not stop the search. A match
  // needs '[' then the name, at least one blank, a quoted value, and ']' right after the closing
  // quote.
  for (std::size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at + 1)) {
    std::size_t i = at + 1;
    // A name can match a prefix here: "White" matches the start of "[WhiteElo". The blank required
    // next then rejects it, because 'E' follows.
    if (text.size() - i < name.size() || !equalsIgnoreCase(text.substr(i, name.size()), name)) continue;
    i += name.size();
    std::size_t spaces = i;
    while (i < text.size() && isBlank(text[i])) ++i;
    // At least one blank must separate name and value, so a tag written as [White"x"] is skipped.
    if (i == spaces || i >= text.size() || text[i] != '"') continue;
    std::size_t close = text.find('"', i + 1);
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ']') continue;
    std::string value = trim(text.substr(i + 1, close - i - 1));
    // An empty value ends the search as absent; later tags with the same name are not looked at.
    if (value.empty()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

}  // namespace

ReviewHeaders readPgnHeaders(std::string_view pgn) {
  ReviewHeaders headers;
  // White and Black keep the defaults from ReviewHeaders when the tag is missing or empty.
  if (auto white = findTag(pgn, "White")) headers.white = *white;
  if (auto black = findTag(pgn, "Black")) headers.black = *black;
  headers.whiteElo = findTag(pgn, "WhiteElo");
  headers.blackElo = findTag(pgn, "BlackElo");
  headers.result = findTag(pgn, "Result");
  headers.date = findTag(pgn, "UTCDate");
  // UTCDate is preferred; Date is read only when UTCDate is missing or empty.
  if (!headers.date) headers.date = findTag(pgn, "Date");
  return headers;
}

Result<ReviewPlan, std::string> planReview(std::string_view pgn) {
  ReviewPlan plan;
  // Headers are read from the raw text apart from move parsing. Only the move load can fail, and
  // its error is passed on unchanged.
  plan.headers = readPgnHeaders(pgn);
  auto tree = chess::GameTree::create();
  auto loaded = tree->loadPgnMoves(pgn);
  if (!loaded) return fail(loaded.error());

  // fens begins with the root position, so it holds one more entry than plies and fens[i] is the
  // position before ply i.
  plan.fens.push_back(tree->root().fen);
  std::vector<std::string> sans;
  for (const chess::GameNode* node : tree->getMainlineNodes()) {
    // Stops at kMaxReviewedPlies, so with 150 mainline moves only the first 140 are planned and
    // reviewed.
    if (static_cast<int>(plan.plies.size()) == kMaxReviewedPlies) break;
    plan.plies.push_back({*node->san, *node->uci});
    plan.fens.push_back(node->fen);
    sans.push_back(*node->san);
  }
  // The opening is identified from the starting FEN and the SAN list, and only when at least one
  // ply was kept.
  if (!plan.plies.empty()) plan.opening = chess::identifyOpeningFromRoot(plan.fens.front(), sans);
  return plan;
}

GameReview assembleReview(const ReviewPlan& plan, const std::vector<LineAnalysis>& analyses) {
  GameReview review;
  review.headers = plan.headers;
  review.opening = plan.opening;

  struct Answer {
    Evaluation evaluation;
    std::string bestSan, bestUci;
  };
  // Reads only the first engine line for position i. A missing index or an empty analysis gives
  // neutralEvaluation and empty best-move strings, so a short analyses vector yields neutral
  // evaluations rather than a failure.
  auto answerAt = [&](std::size_t i) {
    Answer a;
    if (i < analyses.size() && !analyses[i].lines.empty()) {
      const EngineLine& line = analyses[i].lines.front();
      a.evaluation = {line.evalCpWhite, line.mateWhite, winPercent(line.evalCpWhite)};
      a.bestSan = line.bestSan;
      a.bestUci = line.bestUci;
    } else {
      a.evaluation = neutralEvaluation();
    }
    return a;
  };

  SideSummaryBuilder white, black;
  for (std::size_t i = 0; i < plan.plies.size(); ++i) {
    const ReviewPly& ply = plan.plies[i];
    const std::string& fenBefore = plan.fens[i];
    // Each ply is judged by the answers before (i) and after (i+1), so ply 0 compares analyses[0]
    // with analyses[1].
    const Answer before = answerAt(i);
    const Answer after = answerAt(i + 1);
    auto pos = chess::tryPositionFromFen(fenBefore);
    // The mover comes from the FEN before the ply; a FEN that cannot be read falls back to White.
    const Color mover = pos ? pos->turn() : Color::White;

    PlayedMove played{mover, before.evaluation, after.evaluation, ply.uci, ply.san, before.bestUci, before.bestSan};
    const MoveJudgement judged = judgeMove(played);

    ReviewedMove move;
    move.ply = static_cast<int>(i) + 1;
    move.mover = mover;
    move.san = ply.san;
    move.uci = ply.uci;
    move.fenBefore = fenBefore;
    move.fenAfter = plan.fens[i + 1];
    move.evalCpWhite = judged.after.evalCpWhite;
    move.mateWhite = judged.after.mateWhite;
    move.winPercentWhite = winPercent(judged.after.evalCpWhite);
    move.accuracy = judged.accuracy;
    move.classification = std::string(classificationName(judged.classification));
    // When the engine gave no best move, the played move is reported as best, so bestText then
    // describes the played move.
    move.bestSan = before.bestSan.empty() ? ply.san : before.bestSan;
    move.bestUci = before.bestUci.empty() ? ply.uci : before.bestUci;
    move.playedText = coach::describeMove(fenBefore, ply.uci);
    move.bestText = coach::describeMove(fenBefore, move.bestUci);
    move.commentFr = coach::reviewComment({move.classification, judged.isEngineBest, move.bestText,
                                           before.evaluation.evalCpWhite, before.evaluation.mateWhite,
                                           judged.after.evalCpWhite, judged.after.mateWhite});
    (mover == Color::White ? white : black).add(move.classification, move.accuracy);
    review.plies.push_back(std::move(move));
  }
  review.whiteSummary = white.summary();
  review.blackSummary = black.summary();
  return review;
}

}  // namespace pawnforge::analysis
