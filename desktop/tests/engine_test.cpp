/*
 * Tests engineAnalyze and engineStop, first against the real engine found beside the programs,
 * then against scripted fakes that record what they are sent in received.log. The checks cover the
 * returned lines, which exclude the handshake and end with one bestmove line. They also cover
 * depth and MultiPV clamping, FEN refusal before anything is sent, recovery after the process dies
 * or stalls, and the serialisation of concurrent requests on one shared process.
 */
#include "engine.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <future>

#include "commands.h"
#include "test_support.h"

namespace pawnforge::desktop {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

const std::string kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

std::vector<std::string> asLines(const nlohmann::json& value) { return value.get<std::vector<std::string>>(); }

// Signal 0 sends nothing: kill succeeds only while a process with this pid exists.
bool processExists(pid_t pid) { return ::kill(pid, 0) == 0; }

// --- Against the real Stockfish shipped next to the programs ---

class RealEngine : public ::testing::Test {
 protected:
  ScratchDir scratch;
  // The data goes into the scratch folder while the engine comes from the real engine folder.
  Shell shell{testing::scratchEnvironment(scratch.path(), testing::kRealEngineDir)};
};

TEST_F(RealEngine, ReturnsTheSearchLinesEndingWithBestmoveWithoutTheHandshake) {
  auto result = engineAnalyze(shell, kStartFen, 6, 1);
  ASSERT_TRUE(result.ok()) << result.error();
  const auto lines = asLines(result.value());
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().starts_with("bestmove ")) << lines.back();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("bestmove"); }), 1);
  // The depth requested is 6, so a line reporting depth 6 must be among the results.
  EXPECT_TRUE(anyContains(lines, "info depth 6"));
  // The handshake replies (uciok, readyok, id and option lines) are consumed by the shell and
  // never returned.
  EXPECT_FALSE(anyContains(lines, "uciok"));
  EXPECT_FALSE(anyContains(lines, "readyok"));
  EXPECT_FALSE(anyContains(lines, "id name"));
  EXPECT_FALSE(anyContains(lines, "option name"));
}

TEST_F(RealEngine, MultiPvIsClampedBetweenOneAndSix) {
  auto nine = engineAnalyze(shell, kStartFen, 5, 9);
  ASSERT_TRUE(nine.ok()) << nine.error();
  EXPECT_TRUE(anyContains(asLines(nine.value()), " multipv 6 "));
  EXPECT_FALSE(anyContains(asLines(nine.value()), " multipv 7 "));

  auto zero = engineAnalyze(shell, kStartFen, 5, 0);
  ASSERT_TRUE(zero.ok()) << zero.error();
  // A MultiPV of 0 is raised to 1.
  EXPECT_TRUE(anyContains(asLines(zero.value()), " multipv 1 "));
  EXPECT_FALSE(anyContains(asLines(zero.value()), " multipv 2 "));
}

TEST_F(RealEngine, CastlingRightsWithoutTheirRookDoNotCrashTheEngine) {
  // The engine is given the core's own FEN, without the rights no rook backs.
  for (const std::string fen : {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "r3k3/8/8/8/8/8/8/4K3 w K - 0 1",
                                "4k3/8/8/8/8/8/8/4K3 b - e3 0 1"}) {
    // Each position must still end with a bestmove line rather than a dead engine.
    auto result = engineAnalyze(shell, fen, 8, 2);
    ASSERT_TRUE(result.ok()) << fen << ": " << result.error();
    EXPECT_TRUE(asLines(result.value()).back().starts_with("bestmove ")) << fen;
  }
}

TEST_F(RealEngine, FenOfExactlyOneHundredBytesIsAnalysedAndOneMoreIsRefused) {
  // Separators may repeat, so spaces stretch a legal FEN to any length.
  std::string fen100 = kStartFen;
  // kStartFen is 56 bytes, so 44 spaces inserted before its first space give exactly 100 bytes.
  fen100.insert(fen100.find(' '), std::string(100 - kStartFen.size(), ' '));
  ASSERT_EQ(fen100.size(), 100u);
  auto accepted = engineAnalyze(shell, fen100, 3, 1);
  ASSERT_TRUE(accepted.ok()) << accepted.error();
  EXPECT_TRUE(asLines(accepted.value()).back().starts_with("bestmove"));

  // One more leading space makes 101 bytes, one over the limit, and the request is refused.
  auto refused = engineAnalyze(shell, " " + fen100, 3, 1);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "FEN invalide");
}

TEST_F(RealEngine, KilledFromOutsideFailsOnceThenRecoversWithANewProcess) {
  ASSERT_TRUE(engineAnalyze(shell, kStartFen, 2, 1).ok());
  const pid_t first = *shell.engine.enginePid();
  ::kill(first, SIGKILL);

  auto broken = engineAnalyze(shell, kStartFen, 2, 1);
  ASSERT_FALSE(broken.ok());
  // Depending on whether the write or the read notices first, the error is the broken pipe or the
  // stopped-engine text.
  EXPECT_TRUE(broken.error() == "Broken pipe" || broken.error() == "Stockfish s'est arrêté") << broken.error();
  // A failed request drops the process, so the next one starts a new process with a new pid.
  EXPECT_FALSE(shell.engine.enginePid().has_value());

  auto recovered = engineAnalyze(shell, kStartFen, 2, 1);
  ASSERT_TRUE(recovered.ok()) << recovered.error();
  EXPECT_NE(*shell.engine.enginePid(), first);
}

TEST_F(RealEngine, ConcurrentRequestsShareOneProcessAndEachGetsItsOwnSearch) {
  // A first small analysis starts the process, so its pid can be compared after the concurrent
  // ones.
  ASSERT_TRUE(engineAnalyze(shell, kStartFen, 1, 1).ok());
  const pid_t pid = *shell.engine.enginePid();
  const std::string italian = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3";
  auto a = std::async(std::launch::async, [&] { return engineAnalyze(shell, kStartFen, 8, 2); });
  auto b = std::async(std::launch::async, [&] { return engineAnalyze(shell, italian, 8, 3); });
  const auto ra = a.get(), rb = b.get();
  ASSERT_TRUE(ra.ok()) << ra.error();
  ASSERT_TRUE(rb.ok()) << rb.error();
  for (const auto& lines : {asLines(ra.value()), asLines(rb.value())}) {
    EXPECT_TRUE(lines.back().starts_with("bestmove"));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("bestmove"); }), 1);
  }
  // Each answer holds only its own search: two lines for one, three for the other.
  EXPECT_FALSE(anyContains(asLines(ra.value()), " multipv 3 "));
  // Had the two outputs mixed, the MultiPV 2 answer would also hold a `multipv 3` line.
  EXPECT_TRUE(anyContains(asLines(rb.value()), " multipv 3 "));
  EXPECT_EQ(*shell.engine.enginePid(), pid);
}

TEST_F(RealEngine, StopEndsTheProcessAndIsHarmlessWithoutOne) {
  // Stopping when no process is running still succeeds.
  ASSERT_TRUE(engineStop(shell).ok());
  ASSERT_TRUE(engineAnalyze(shell, kStartFen, 1, 1).ok());
  const pid_t pid = *shell.engine.enginePid();
  auto stopped = engineStop(shell);
  ASSERT_TRUE(stopped.ok());
  EXPECT_TRUE(stopped.value().is_null());
  EXPECT_FALSE(shell.engine.enginePid().has_value());
  // The stopped process is really gone, not just forgotten by the shell.
  EXPECT_FALSE(processExists(pid));
}

// --- Against small fake engines that record what they were sent ---

class FakeEngine : public ::testing::Test {
 protected:
  ScratchDir scratch;
  Shell shell{testing::scratchEnvironment(scratch.path(), scratch.path())};
};

struct ClampCase {
  uint32_t depth, multipv;
  const char* multiPvLine;
  const char* goLine;
};

TEST_F(FakeEngine, SendsTheUciExchangeWithClampedDepthAndMultiPv) {
  testing::installFakeEngine(scratch.path());
  const ClampCase cases[] = {
      {0, 0, "setoption name MultiPV value 1", "go depth 1 movetime 8000"},
      {40, 9, "setoption name MultiPV value 6", "go depth 22 movetime 8000"},
      {22, 6, "setoption name MultiPV value 6", "go depth 22 movetime 8000"},
      {12, 3, "setoption name MultiPV value 3", "go depth 12 movetime 8000"},
      {4294967295u, 4294967295u, "setoption name MultiPV value 6", "go depth 22 movetime 8000"},
  };
  for (const ClampCase& c : cases) {
    auto result = engineAnalyze(shell, kStartFen, c.depth, c.multipv);
    ASSERT_TRUE(result.ok()) << result.error();
    // The fake's reply, an empty line included, is returned as is after the handshake.
    EXPECT_EQ(asLines(result.value()), (std::vector<std::string>{"info depth 1 score cp 0", "", "bestmove e2e4"}));
    const auto sent = testing::receivedLines(scratch.path());
    ASSERT_GE(sent.size(), 4u);
    // Each request sends four lines in order: MultiPV, isready, position and go.
    const std::vector<std::string> lastRequest(sent.end() - 4, sent.end());
    EXPECT_EQ(lastRequest[0], c.multiPvLine);
    EXPECT_EQ(lastRequest[1], "isready");
    EXPECT_EQ(lastRequest[2], "position fen " + kStartFen);
    EXPECT_EQ(lastRequest[3], c.goLine);
  }
  const auto sent = testing::receivedLines(scratch.path());
  // The handshake is sent once when the process starts: uci, two threads and a 64 hash.
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3),
            (std::vector<std::string>{"uci", "setoption name Threads value 2", "setoption name Hash value 64"}));
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "uci"), 1) << "the process is reused between requests";
  // The shell never sends ucinewgame between requests.
  EXPECT_FALSE(contains(sent, "ucinewgame"));
}

TEST_F(FakeEngine, RefusedFensNeverReachTheEngine) {
  testing::installFakeEngine(scratch.path());
  // Control characters, the byte pair for U+0085, DEL, more than 100 bytes, the empty string, a
  // board without kings and a trailing extra word are each refused before sending.
  const std::string refused[] = {
      kStartFen + "\n",                                    // line feed
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\tw KQkq - 0 1",  // tab
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\xc2\x85",  // U+0085
      kStartFen + "\x7f",                                  // DEL
      std::string(101, 'x'),                               // too long
      "",                                                  // no position at all
      "8/8/8/8/8/8/8/8 w - - 0 1",                         // no kings
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 quit",
  };
  for (const std::string& fen : refused) {
    auto result = engineAnalyze(shell, fen, 5, 1);
    ASSERT_FALSE(result.ok()) << fen;
    EXPECT_EQ(result.error(), "FEN invalide") << fen;
  }
  EXPECT_FALSE(anyContains(testing::receivedLines(scratch.path()), "position")) << "nothing may be sent for a refused FEN";
}

TEST_F(FakeEngine, MissingExecutableIsReportedAndLookedUpAgainNextTime) {
  // The scratch folder holds no engine yet, so the error names the expected path and the operating
  // system's message.
  auto missing = engineAnalyze(shell, kStartFen, 1, 1);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "Stockfish introuvable (" + (scratch / "stockfish").string() + ") : No such file or directory");
  EXPECT_FALSE(shell.engine.enginePid().has_value());

  // The failed lookup is not remembered, and the executable is looked up again on the next call.
  testing::installFakeEngine(scratch.path());
  EXPECT_TRUE(engineAnalyze(shell, kStartFen, 1, 1).ok());
}

TEST_F(FakeEngine, SilentEngineIsKilledAfterTheReplyTimeAndReplaced) {
  // This fake goes silent, and with a 300 ms reply timeout the request fails and the process is
  // dropped.
  testing::installFakeEngine(scratch.path(), "echo 'info depth 1'", "sleep 100");
  shell.env.engineReplyTimeout = std::chrono::milliseconds(300);
  auto silent = engineAnalyze(shell, kStartFen, 1, 1);
  ASSERT_FALSE(silent.ok());
  EXPECT_EQ(silent.error(), "Stockfish ne répond plus");
  EXPECT_FALSE(shell.engine.enginePid().has_value()) << "the lock must not stay held by a dead request";

  testing::installFakeEngine(scratch.path());
  auto next = engineAnalyze(shell, kStartFen, 1, 1);
  EXPECT_TRUE(next.ok()) << next.error();
}

TEST_F(FakeEngine, EngineThatExitsMidSearchIsReportedAsStopped) {
  // This fake exits after one info line without a bestmove, which is reported as the engine having
  // stopped.
  testing::installFakeEngine(scratch.path(), "echo 'info depth 1'; exit 0");
  auto result = engineAnalyze(shell, kStartFen, 1, 1);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Stockfish s'est arrêté");
}

TEST_F(FakeEngine, ConcurrentRequestsRunOneAfterTheOther) {
  // A slow search leaves room for the second request to interleave if the lock failed.
  testing::installFakeEngine(scratch.path(), "sleep 0.3; echo 'bestmove e2e4'");
  std::vector<std::future<CommandOutcome>> calls;
  for (int i = 0; i < 3; ++i) {
    calls.push_back(std::async(std::launch::async, [&, i] { return engineAnalyze(shell, kStartFen, 1 + i, 1); }));
  }
  for (auto& call : calls) ASSERT_TRUE(call.get().ok());
  const auto sent = testing::receivedLines(scratch.path());
  // The first three lines are the one handshake, and three requests of four lines each make
  // twelve. Blocks of four must each keep their own order, so no request's lines are interleaved.
  std::vector<std::string> requestLines(sent.begin() + 3, sent.end());
  ASSERT_EQ(requestLines.size(), 12u);
  for (size_t i = 0; i < requestLines.size(); i += 4) {
    EXPECT_TRUE(requestLines[i].starts_with("setoption name MultiPV")) << requestLines[i];
    EXPECT_EQ(requestLines[i + 1], "isready");
    EXPECT_TRUE(requestLines[i + 2].starts_with("position fen"));
    EXPECT_TRUE(requestLines[i + 3].starts_with("go depth"));
  }
}

}  // namespace
}  // namespace pawnforge::desktop
