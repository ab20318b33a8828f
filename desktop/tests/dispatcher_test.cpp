/*
 * Tests the command dispatcher. Name lookup must be exact, and arguments must be checked against
 * each command's types before any handler runs, with messages naming the key and command. An
 * exception thrown inside a handler poisons only the lock that handler held. The fixture installs
 * a recording fake engine, and the handlers write into the scratch folder, so any handler that ran
 * leaves a trace.
 */
#include "dispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "test_support.h"

namespace pawnforge::desktop {
namespace {

using nlohmann::json;
using testing::ScratchDir;
namespace fs = std::filesystem;

class Dispatcher : public ::testing::Test {
 protected:
  // The engine folder holds a recording fake, so any handler that ran would leave a trace.
  void SetUp() override { testing::installFakeEngine(scratch.path()); }

  // Mirrors the two-step path: prepareCommand checks the name and arguments and returns a task,
  // and runCommandTask runs it. A preparation error is returned as the outcome's error.
  CommandOutcome call(const std::string& name, const json& args) {
    auto task = prepareCommand(shell, name, args);
    if (!task) return fail(task.error());
    return runCommandTask(*task);
  }
  // The fake engine writes received.log once started, so its presence shows a handler reached the
  // engine.
  bool engineWasStarted() const { return fs::exists(scratch / "received.log"); }

  ScratchDir scratch;
  Shell shell{testing::scratchEnvironment(scratch.path(), scratch.path())};
};

TEST_F(Dispatcher, NamesMatchExactlyAndCaseSensitively) {
  // Near-misses in case, surrounding spaces, the empty name and a plugin-style name all miss. The
  // error quotes the name exactly as given.
  for (const std::string name : {"store_readx", "STORE_READ", "Store_read", " store_read", "store_read ", "", "plugin:process|restart"}) {
    auto task = prepareCommand(shell, name, json{{"key", "k"}});
    ASSERT_FALSE(task.ok()) << name;
    EXPECT_EQ(task.error(), "command " + name + " not found");
  }
}

struct BadArgsCase {
  std::string command;
  json args;
  std::string error;
};

TEST_F(Dispatcher, MissingOrIllTypedArgumentsAreRefusedBeforeTheHandlerRuns) {
  const std::string fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const std::string depthPrefix = "invalid args `depth` for command `engine_analyze`: ";
  // Each error reads "invalid args `<key>` for command `<command>`: <reason>". A u32 spans 0 to
  // 4294967295, so -1 and 4294967296 fail as values, 2.5, "5" and null fail as types, and an
  // absent key gets a missing-key reason.
  const BadArgsCase cases[] = {
      {"engine_analyze", {{"fen", fen}, {"depth", -1}, {"multipv", 1}}, depthPrefix + "invalid value: integer `-1`, expected u32"},
      {"engine_analyze", {{"fen", fen}, {"depth", 2.5}, {"multipv", 1}}, depthPrefix + "invalid type: floating point `2.5`, expected u32"},
      {"engine_analyze", {{"fen", fen}, {"depth", "5"}, {"multipv", 1}}, depthPrefix + "invalid type: string \"5\", expected u32"},
      {"engine_analyze", {{"fen", fen}, {"depth", nullptr}, {"multipv", 1}}, depthPrefix + "invalid type: null, expected u32"},
      {"engine_analyze", {{"fen", fen}, {"depth", 4294967296ull}, {"multipv", 1}}, depthPrefix + "invalid value: integer `4294967296`, expected u32"},
      {"engine_analyze", {{"fen", fen}, {"multipv", 1}}, depthPrefix + "command engine_analyze missing required key depth"},
      {"engine_analyze", {{"fen", fen}, {"depth", 3}, {"multipv", -2}},
       "invalid args `multipv` for command `engine_analyze`: invalid value: integer `-2`, expected u32"},
      {"engine_analyze", {{"fen", 42}, {"depth", 3}, {"multipv", 1}},
       "invalid args `fen` for command `engine_analyze`: invalid type: integer `42`, expected a string"},
      {"store_write", {{"key", "k"}}, "invalid args `contents` for command `store_write`: command store_write missing required key contents"},
      {"store_write", {{"key", "k"}, {"contents", json::object()}},
       "invalid args `contents` for command `store_write`: invalid type: map, expected a string"},
      {"store_read", json::array({"k"}), "invalid args `key` for command `store_read`: command store_read missing required key key"},
      {"export_backup", {{"contents", true}}, "invalid args `contents` for command `export_backup`: invalid type: boolean `true`, expected a string"},
  };
  for (const BadArgsCase& c : cases) {
    auto task = prepareCommand(shell, c.command, c.args);
    ASSERT_FALSE(task.ok()) << c.args.dump();
    EXPECT_EQ(task.error(), c.error);
  }
  // No handler ran: no engine trace, no store data folder and no Documents folder exist.
  EXPECT_FALSE(engineWasStarted());
  EXPECT_FALSE(fs::exists(scratch / "data"));
  EXPECT_FALSE(fs::exists(scratch / "Documents"));
}

TEST_F(Dispatcher, WellTypedCallsReachTheirHandlers) {
  EXPECT_EQ(call("store_read", {{"key", "pawnforge_settings_v1"}}).value(), json(nullptr));
  EXPECT_EQ(call("store_write", {{"key", "pawnforge_settings_v1"}, {"contents", "{\"theme\":\"dark\"}"}}).value(), json(nullptr));
  EXPECT_EQ(call("store_read", {{"key", "pawnforge_settings_v1"}}).value(), json("{\"theme\":\"dark\"}"));
  // This key passes the dispatcher's type check and is rejected by the store handler itself, with
  // its French message.
  EXPECT_EQ(call("store_read", {{"key", "Bad"}}).error(), "Clé de stockage invalide");
  EXPECT_TRUE(call("export_backup", {{"contents", "{}"}}).value().is_string());
  // The maximum u32 depth and a multipv of 0 are valid types, so they reach the handler, which
  // does its own clamping.
  auto lines = call("engine_analyze", {{"fen", "8/8/8/8/8/8/8/K6k w - - 0 1"}, {"depth", 4294967295u}, {"multipv", 0}});
  ASSERT_TRUE(lines.ok()) << lines.error();
  EXPECT_EQ(lines.value().back(), "bestmove e2e4");
  EXPECT_EQ(call("engine_stop", json::object()).value(), json(nullptr));
  // engine_stop takes no arguments and ignores any extra keys.
  EXPECT_EQ(call("engine_stop", {{"ignored", 1}}).value(), json(nullptr));
}

TEST_F(Dispatcher, AHandlerThatThrowsWhileHoldingTheStoreLockPoisonsIt) {
  int lookups = 0;
  const auto real = shell.env.storeDirectory;
  // The lookup throws only on its first call and delegates to the real one afterwards, so the
  // refusal of the second write comes from the lock, not from the lookup.
  shell.env.storeDirectory = [&, real]() -> Result<fs::path, std::string> {
    if (lookups++ == 0) throw std::runtime_error("disque introuvable");
    return real();
  };
  // The thrown message becomes the command's error. The store lock then stays poisoned for later
  // writes, while reads take no lock.
  EXPECT_EQ(call("store_write", {{"key", "k"}, {"contents", "1"}}).error(), "disque introuvable");
  EXPECT_EQ(call("store_write", {{"key", "k"}, {"contents", "2"}}).error(), "poisoned lock: another task failed inside");
  EXPECT_EQ(call("store_read", {{"key", "k"}}).value(), json(nullptr)) << "reads take no lock and still work";
  EXPECT_TRUE(call("engine_stop", json::object()).ok()) << "the other lock is unaffected";
}

TEST_F(Dispatcher, AHandlerThatThrowsWhileHoldingTheEngineLockPoisonsIt) {
  // Every engine folder lookup throws. The first analysis reports the message, and afterwards both
  // engine commands hit the poisoned engine lock while the separate store lock still works.
  shell.env.engineDirectory = []() -> Result<fs::path, std::string> { throw std::runtime_error("boom"); };
  const json args = {{"fen", "8/8/8/8/8/8/8/K6k w - - 0 1"}, {"depth", 1}, {"multipv", 1}};
  EXPECT_EQ(call("engine_analyze", args).error(), "boom");
  EXPECT_EQ(call("engine_analyze", args).error(), "poisoned lock: another task failed inside");
  EXPECT_EQ(call("engine_stop", json::object()).error(), "poisoned lock: another task failed inside");
  EXPECT_TRUE(call("store_write", {{"key", "k"}, {"contents", "1"}}).ok());
}

}  // namespace
}  // namespace pawnforge::desktop
