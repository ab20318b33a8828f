#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <future>
#include <thread>

#include "chess/fen.h"
#include "native/engine_pool.h"
#include "native/pool_analyser.h"

using namespace pawnforge;
using namespace pawnforge::native;

namespace {

const std::string kStockfish = std::string(PAWNFORGE_BIN_DIR) + "/stockfish";
const std::string kStart = chess::kStartingFen;

bool endsWithBestmove(const Lines& lines) { return !lines.empty() && lines.back().starts_with("bestmove"); }

}  // namespace

TEST(EnginePool, ConcurrentRequestsShareTheEngines) {
  EnginePool pool({kStockfish, 2, 1});
  std::vector<std::future<Result<Lines, std::string>>> answers;
  for (int i = 0; i < 6; ++i)
    answers.push_back(std::async(std::launch::async, [&] { return pool.analyze(kStart, 6, 2); }));
  for (auto& a : answers) {
    auto lines = a.get();
    ASSERT_TRUE(lines) << lines.error();
    EXPECT_TRUE(endsWithBestmove(*lines));
  }
  EXPECT_EQ(pool.busy(), 0u);
  EXPECT_EQ(pool.waiting(), 0u);
}

TEST(EnginePool, RefusesBadFensAndMissingEngines) {
  EnginePool pool({kStockfish, 1, 1});
  auto bad = pool.analyze("not a fen", 5, 1);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "FEN invalide");

  EnginePool missing({"/nonexistent/stockfish", 1, 1});
  auto none = missing.analyze(kStart, 5, 1);
  ASSERT_FALSE(none);
  EXPECT_TRUE(none.error().starts_with("Stockfish introuvable (/nonexistent/stockfish) : ")) << none.error();
  EXPECT_EQ(missing.busy(), 0u);
}

TEST(EnginePool, FullQueueIsRefusedAtOnce) {
  EnginePool pool({kStockfish, 1, 1, kDefaultReplyTimeout, 1});
  auto first = std::async(std::launch::async, [&] { return pool.analyze(kStart, 18, 1); });
  while (pool.busy() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto second = std::async(std::launch::async, [&] { return pool.analyze(kStart, 5, 1); });
  while (pool.waiting() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto third = pool.analyze(kStart, 5, 1);
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error(), kQueueFull);
  EXPECT_TRUE(first.get());
  EXPECT_TRUE(second.get());
}

TEST(EnginePool, AnEngineKilledFromOutsideIsReplaced) {
  EnginePool pool({kStockfish, 1, 1});
  ASSERT_TRUE(pool.analyze(kStart, 4, 1));
  // The only engine is the newest stockfish child of this process.
  std::string pids;
  FILE* ps = popen(("pgrep -P " + std::to_string(getpid()) + " stockfish").c_str(), "r");
  char buffer[64];
  while (fgets(buffer, sizeof buffer, ps)) pids += buffer;
  pclose(ps);
  ASSERT_FALSE(pids.empty());
  kill(std::stoi(pids), SIGKILL);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto failed = pool.analyze(kStart, 4, 1);
  EXPECT_FALSE(failed);
  auto recovered = pool.analyze(kStart, 4, 1);
  ASSERT_TRUE(recovered) << recovered.error();
  EXPECT_TRUE(endsWithBestmove(*recovered));
}

TEST(EnginePool, DrivesTheCoreAsALineAnalyser) {
  EnginePool pool({kStockfish, 1, 1});
  auto analyser = poolLineAnalyser(pool);
  auto analysis = analyser(kStart, 8, 3);
  ASSERT_TRUE(analysis) << analysis.error();
  EXPECT_EQ(analysis->lines.size(), 3u);
  EXPECT_EQ(analysis->lines[0].multipv, 1);
  EXPECT_FALSE(analysis->lines[0].bestSan.empty());
}
