// A writer killed at any moment must leave "{key}.json" holding one whole value.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "store.h"
#include "test_support.h"

namespace pawnforge::desktop {
namespace {

TEST(StoreCrashSafety, KilledWriterLeavesAWholeOldOrNewValue) {
  testing::ScratchDir scratch;
  const auto dir = scratch / "store";
  // Large and different sizes, so a torn or truncated file cannot pass for either value.
  const std::string first = "[\"" + std::string(300'000, 'a') + "\"]";
  const std::string second = "[\"" + std::string(200'000, 'b') + "\"]";
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> pauseMicros(0, 20'000);

  constexpr int kRounds = 60;
  int roundsWithAValue = 0;
  for (int round = 0; round < kRounds; ++round) {
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      for (unsigned i = 0;; ++i) {
        if (!store::write(dir, "pawnforge_saved_games_v1", i % 2 ? second : first).ok()) ::_exit(1);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: a write failed";

    auto value = store::read(dir, "pawnforge_saved_games_v1");
    ASSERT_TRUE(value.ok()) << value.error();
    if (!value.value()) continue;  // killed before the first rename of the whole test
    ++roundsWithAValue;
    const std::string& text = **value;
    ASSERT_TRUE(text == first || text == second) << "round " << round << ": torn value of " << text.size() << " bytes";
  }
  EXPECT_GT(roundsWithAValue, 0);
}

}  // namespace
}  // namespace pawnforge::desktop
