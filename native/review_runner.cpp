/*
 * Spreads engine searches over several threads that take work from one shared atomic counter and
 * borrow engines from the same pool. reviewGame hands out single positions of one planned game.
 * analyseGames hands out whole games, and each game is searched in order on the thread that took
 * it. Each result goes to its own index slot, so no lock is needed; once all threads have joined,
 * the error with the lowest index is returned. A shared failed flag keeps threads from taking new
 * work after any analysis fails.
 */
#include "native/review_runner.h"

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace pawnforge::native {

namespace {

// Runs `worker` on `side` threads (this one included) and waits for them.
template <class Worker>
void sideBySide(std::size_t side, Worker worker) {
  std::vector<std::thread> workers;
  // The count starts at 1 because the calling thread runs the last worker itself; a side of 0 or 1
  // starts no extra thread.
  for (std::size_t w = 1; w < side; ++w) workers.emplace_back(worker);
  worker();
  for (auto& t : workers) t.join();
}

std::size_t sideCount(const EnginePool& pool, std::size_t width, std::size_t count) {
  // Never more threads than items or engines: width 5 on a two-engine pool with 3 positions gives
  // 2, and width 0 means the pool size.
  return std::min(width == 0 ? pool.size() : std::min(width, pool.size()), count);
}

}  // namespace

Result<analysis::GameReview, std::string> reviewGame(EnginePool& pool, std::string_view pgn, std::size_t width,
                                                     const CancelCheck& cancelled) {
  auto plan = analysis::planReview(pgn);
  if (!plan) return fail(plan.error());
  // A game with no moves needs no engine search.
  if (plan->plies.empty()) return analysis::assembleReview(*plan, {});

  const std::size_t count = plan->fens.size();
  std::vector<analysis::LineAnalysis> analyses(count);
  std::vector<std::optional<std::string>> errors(count);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  sideBySide(sideCount(pool, width, count), [&] {
    // next++ gives each index to exactly one thread. An index taken after failed is set is left
    // unanalysed, which is harmless since the result is then an error.
    for (std::size_t i = next++; i < count && !failed; i = next++) {
      const std::string& fen = plan->fens[i];
      auto lines = pool.analyze(fen, analysis::kReviewDepth, 1, cancelled);
      auto parsed = lines ? analysis::parseUciInfoLines(fen, *lines)
                          : Result<analysis::LineAnalysis, std::string>(fail(lines.error()));
      if (parsed) {
        analyses[i] = std::move(*parsed);
      } else {
        errors[i] = parsed.error();
        failed = true;
      }
    }
  });

  // One failed analysis fails the whole review, with the first error in game order.
  for (const auto& error : errors)
    if (error) return fail(*error);
  return analysis::assembleReview(*plan, analyses);
}

Result<std::vector<std::vector<analysis::LineAnalysis>>, std::string> analyseGames(
    EnginePool& pool, const std::vector<std::vector<std::string>>& fens, int depth, std::size_t width,
    const CancelCheck& cancelled) {
  const std::size_t count = fens.size();
  std::vector<std::vector<analysis::LineAnalysis>> analyses(count);
  std::vector<std::optional<std::string>> errors(count);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  sideBySide(sideCount(pool, width, count), [&] {
    for (std::size_t g = next++; g < count && !failed; g = next++) {
      analyses[g].reserve(fens[g].size());
      for (const auto& fen : fens[g]) {
        // A depth below 1 is raised to 1.
        auto lines = pool.analyze(fen, static_cast<std::uint32_t>(std::max(depth, 1)), 1, cancelled);
        auto parsed = lines ? analysis::parseUciInfoLines(fen, *lines)
                            : Result<analysis::LineAnalysis, std::string>(fail(lines.error()));
        if (!parsed) {
          errors[g] = parsed.error();
          failed = true;
          break;
        }
        analyses[g].push_back(std::move(*parsed));
      }
    }
  });
  // Scanning in index order returns the error of the earliest failing game, whichever thread hit
  // it first.
  for (const auto& error : errors)
    if (error) return fail(*error);
  return analyses;
}

}  // namespace pawnforge::native
