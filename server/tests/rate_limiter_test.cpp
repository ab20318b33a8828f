/*
 * Tests RateLimiter with explicit time points: a limit of 60 gives each key a burst of 60 and
 * refills one admission a second, keys are counted apart, and a long pause never stores more than
 * the burst. A limit of 0 admits everything and tracks no client.
 */
#include "server/rate_limiter.h"

#include <gtest/gtest.h>

using pawnforge::server::RateLimiter;
using namespace std::chrono_literals;

TEST(RateLimiter, BurstThenRefillOverTime) {
  RateLimiter limiter(60);  // one a second, bursts of 60
  const auto start = RateLimiter::Clock::time_point{} + 1h;
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(limiter.admit("a", start));
  EXPECT_FALSE(limiter.admit("a", start));
  EXPECT_TRUE(limiter.admit("b", start));
  // Half a second regains only half an admission, which is not enough to admit a request.
  EXPECT_FALSE(limiter.admit("a", start + 500ms));
  EXPECT_TRUE(limiter.admit("a", start + 1s));
  EXPECT_FALSE(limiter.admit("a", start + 1s));
  // Never more than the burst, however long the pause.
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(limiter.admit("a", start + 10h));
  EXPECT_FALSE(limiter.admit("a", start + 10h));
}

TEST(RateLimiter, ZeroMeansUnlimited) {
  RateLimiter limiter(0);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(limiter.admit("a"));
  EXPECT_EQ(limiter.trackedClients(), 0u);
}
