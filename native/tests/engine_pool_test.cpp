/*
 * Tests the engine pool against the stockfish binary built beside the tests and against a
 * shell-script engine written into a temporary folder. They cover engines shared by concurrent
 * requests; refusals of bad FENs, missing engines and a full queue; replacing an engine killed
 * from outside; the line-analyser adapter; the exact FEN line sent to the engine; refusing a
 * position after two crashes; and cancellation.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "chess/fen.h"
#include "native/engine_pool.h"
#include "native/pool_analyser.h"

using namespace pawnforge;
using namespace pawnforge::native;

namespace {

const std::string kStockfish = std::string(PAWNFORGE_BIN_DIR) + "/stockfish";
const std::string kStart = chess::kStartingFen;

// A final bestmove line shows that the search ran to its end.
bool endsWithBestmove(const Lines& lines) { return !lines.empty() && lines.back().starts_with("bestmove"); }

}  // namespace

TEST(EnginePool, ConcurrentRequestsShareTheEngines) {
  // The options are filled in order as path, engine count and threads per engine; six requests on
  // two engines make some of them wait their turn.
  EnginePool pool({kStockfish, 2, 1});
  std::vector<std::future<Result<Lines, std::string>>> answers;
  for (int i = 0; i < 6; ++i)
    answers.push_back(std::async(std::launch::async, [&] { return pool.analyze(kStart, 6, 2); }));
  for (auto& a : answers) {
    auto lines = a.get();
    ASSERT_TRUE(lines) << lines.error();
    EXPECT_TRUE(endsWithBestmove(*lines));
  }
  // After every answer is in, no slot is still marked busy and no waiter is still counted.
  EXPECT_EQ(pool.busy(), 0u);
  EXPECT_EQ(pool.waiting(), 0u);
}

TEST(EnginePool, RefusesBadFensAndMissingEngines) {
  EnginePool pool({kStockfish, 1, 1});
  auto bad = pool.analyze("not a fen", 5, 1);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "FEN invalide");

  // The engine fails to start here, yet the slot must still be released, as the busy check below
  // confirms.
  EnginePool missing({"/nonexistent/stockfish", 1, 1});
  auto none = missing.analyze(kStart, 5, 1);
  ASSERT_FALSE(none);
  EXPECT_TRUE(none.error().starts_with("Stockfish introuvable (/nonexistent/stockfish) : ")) << none.error();
  EXPECT_EQ(missing.busy(), 0u);
}

TEST(EnginePool, FullQueueIsRefusedAtOnce) {
  // maxWaiting is 1: the depth-18 search keeps the only engine busy long enough for a second
  // request to queue, so the third is refused at once.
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
  // pgrep -P lists the children of this process named stockfish; stoi reads the first pid and
  // stops at its newline.
  FILE* ps = popen(("pgrep -P " + std::to_string(getpid()) + " stockfish").c_str(), "r");
  char buffer[64];
  while (fgets(buffer, sizeof buffer, ps)) pids += buffer;
  pclose(ps);
  ASSERT_FALSE(pids.empty());
  kill(std::stoi(pids), SIGKILL);
  // Gives the killed process time to exit before the next request reaches it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The first request after the kill fails on the dead engine, which the pool then drops; the next
  // request starts a fresh one.
  auto failed = pool.analyze(kStart, 4, 1);
  EXPECT_FALSE(failed);
  auto recovered = pool.analyze(kStart, 4, 1);
  ASSERT_TRUE(recovered) << recovered.error();
  EXPECT_TRUE(endsWithBestmove(*recovered));
}

TEST(EnginePool, DrivesTheCoreAsALineAnalyser) {
  EnginePool pool({kStockfish, 1, 1});
  auto analyser = poolLineAnalyser(pool);
  // Depth 8 with multipv 3 gives three parsed lines, the first with multipv 1.
  auto analysis = analyser(kStart, 8, 3);
  ASSERT_TRUE(analysis) << analysis.error();
  EXPECT_EQ(analysis->lines.size(), 3u);
  EXPECT_EQ(analysis->lines[0].multipv, 1);
  EXPECT_FALSE(analysis->lines[0].bestSan.empty());
}

TEST(EngineInput, TheEngineSeesOnlyTheCoresFen) {
  struct Case {
    std::string given;
    std::string sent;
  };
  for (const Case& c : {
           // Castling rights without their rook are dropped.
           Case{"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
           Case{"r3k3/8/8/8/8/8/8/4K3 w K - 0 1", "position fen r3k3/8/8/8/8/8/8/4K3 w - - 0 1"},
           Case{"4k3/8/8/8/8/8/R6R/4K3 w KQ - 0 1", "position fen 4k3/8/8/8/8/8/R6R/4K3 w - - 0 1"},
           // An en-passant square no pawn can take is dropped; one a pawn can take stays.
           Case{"4k3/8/8/8/8/8/8/4K3 b - e3 0 1", "position fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
           Case{"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "position fen 4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"},
           // Separators and missing fields are written out in full.
           Case{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR   w", "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"},
       }) {
    auto command = positionCommand(c.given);
    ASSERT_TRUE(command) << c.given;
    EXPECT_EQ(*command, c.sent) << c.given;
  }
  // Refused inputs include an empty text, a board without kings, and valid FENs followed by a
  // newline or carriage return with another command after it.
  for (const char* refused : {"", "8/8/8/8/8/8/8/8 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1\nquit",
                              "4k3/8/8/8/8/8/8/4K3 w - - 0 1\rgo infinite"})
    EXPECT_FALSE(positionCommand(refused)) << refused;
}

// A stand-in engine that crashes on one position (bare kings) and answers any other; every start
// is written to a log beside it.
class CrashingEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pawnforge-engine-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why it is given the string's own buffer.
    dir_ = mkdtemp(pattern.data());
    path_ = (dir_ / "engine").string();
    std::ofstream(path_) << "#!/bin/sh\n"
                            "echo started >> \"$0.log\"\n"
                            "position=''\n"
                            "while IFS= read -r line; do\n"
                            "  case \"$line\" in\n"
                            "    uci) echo uciok ;;\n"
                            "    isready) echo readyok ;;\n"
                            "    'position fen '*) position=\"$line\" ;;\n"
                            "    go*) case \"$position\" in *'fen 4k3/8/8/8/8/8/8/4K3 '*) kill -SEGV $$ ;; esac\n"
                            "         echo 'info depth 1 seldepth 1 multipv 1 score cp 10 nodes 1 pv e1d1'\n"
                            "         echo 'bestmove e1d1' ;;\n"
                            "  esac\n"
                            "done\n";
    // owner_all makes the script executable so the pool can start it.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Each engine start appends one line to the log, so counting lines gives the number of starts.
  int starts() const {
    std::ifstream log(path_ + ".log");
    return static_cast<int>(std::count(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>(), '\n'));
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(CrashingEngine, APositionThatCrashedTheEngineTwiceIsRefused) {
  EnginePool pool({path_, 1, 1});
  const std::string crashing = "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1";
  auto first = pool.analyze(crashing, 5, 1);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), kEngineEnded);
  // The first crash sets this position's count to 1 and returns kEngineEnded; the second brings it
  // to 2, which reaches the threshold and turns the result into a refusal.
  auto second = pool.analyze(crashing, 5, 1);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), kEngineRefusedFen);
  // Each crash drops its engine, so the two searches needed two starts.
  EXPECT_EQ(starts(), 2);
  // From now on the position (whatever its move counters) costs no engine.
  auto third = pool.analyze("4k3/8/8/8/8/8/8/4K3 w - - 7 40", 5, 1);
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error(), kEngineRefusedFen);
  // Still two starts, because the refusal happens before any slot is taken.
  EXPECT_EQ(starts(), 2);
  // Other positions are analysed as before.
  auto other = pool.analyze("4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 5, 1);
  ASSERT_TRUE(other) << other.error();
  EXPECT_TRUE(endsWithBestmove(*other));
}

TEST(EnginePool, ACancelledSearchStopsAndKeepsItsEngine) {
  EnginePool pool({kStockfish, 1, 1});
  const auto start = std::chrono::steady_clock::now();
  // The cancel check turns true after 200 ms, and depth 22 with six lines keeps the search running
  // past that point.
  auto cancelled = pool.analyze(kStart, 22, 6, [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200); });
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error(), kSearchCancelled);
  // A cancelled search leaves its engine in place, and this request runs on that same engine.
  auto next = pool.analyze(kStart, 4, 1);
  ASSERT_TRUE(next) << next.error();
  EXPECT_TRUE(endsWithBestmove(*next));
}
