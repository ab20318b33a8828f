#include "native/review_runner.h"

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace pawnforge::native {

Result<analysis::GameReview, std::string> reviewGame(EnginePool& pool, std::string_view pgn, std::size_t width,
                                                     const CancelCheck& cancelled) {
  auto plan = analysis::planReview(pgn);
  if (!plan) return fail(plan.error());
  if (plan->plies.empty()) return analysis::assembleReview(*plan, {});

  const std::size_t count = plan->fens.size();
  std::vector<analysis::LineAnalysis> analyses(count);
  std::vector<std::optional<std::string>> errors(count);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto worker = [&] {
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
  };
  std::vector<std::thread> workers;
  const std::size_t side = std::min(width == 0 ? pool.size() : std::min(width, pool.size()), count);
  for (std::size_t w = 1; w < side; ++w) workers.emplace_back(worker);
  worker();
  for (auto& t : workers) t.join();

  // One failed analysis fails the whole review, with the first error in game order.
  for (const auto& error : errors)
    if (error) return fail(*error);
  return analysis::assembleReview(*plan, analyses);
}

}  // namespace pawnforge::native
