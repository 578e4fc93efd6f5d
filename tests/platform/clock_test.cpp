/*
 * Tests a clock whose sleeps and timed waits move a virtual time instead of taking real time, and
 * compares the system clock's calendar fields with the C library's. Actions queued with callAt run
 * as a sleep or wait carries the time to theirs, which lets a single thread's own wait become
 * satisfied. Each test builds its own clock, so no time carries over.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/virtual_clock.h"

using namespace std::chrono_literals;
using platform::VirtualClock;

TEST(VirtualClock, SleepAdvancesAtOnceAndRunsScheduledActionsInOrder) {
  VirtualClock clock;
  std::vector<int> order;
  clock.callAt(std::chrono::seconds(2), [&] { order.push_back(2); });
  clock.callAt(std::chrono::seconds(1), [&] { order.push_back(1); });
  clock.callAt(std::chrono::seconds(5), [&] { order.push_back(5); });
  // Moves the time from 0 to 3 s, past the actions at 1 s and 2 s but not the one at 5 s. They
  // were queued as 2, 1, 5, so the due time sets the order, not the calls.
  clock.sleep(3s);
  EXPECT_EQ(clock.now(), std::chrono::seconds(3));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  clock.sleep(60s);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 5}));
}

TEST(VirtualClock, TimedWaitRunsOutInVirtualTimeOnly) {
  VirtualClock clock;
  std::mutex m;
  std::condition_variable cv;
  std::unique_lock lock(m);
  const auto realStart = std::chrono::steady_clock::now();
  EXPECT_FALSE(clock.waitFor(lock, cv, 60s, [] { return false; }));
  EXPECT_GE(clock.now(), std::chrono::seconds(60));
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, 1s);
}

TEST(VirtualClock, TimedWaitEndsAtTheScheduledActionThatMakesItReady) {
  VirtualClock clock;
  std::mutex m;
  std::condition_variable cv;
  bool flag = false;
  clock.callAt(std::chrono::milliseconds(10), [&] {
    {
      // The waiter holds this mutex when it calls waitFor, so the wait must release it before the
      // action runs, or the two would deadlock.
      std::lock_guard g(m);
      flag = true;
    }
    cv.notify_all();
  });
  std::unique_lock lock(m);
  EXPECT_TRUE(clock.waitFor(lock, cv, 10s, [&] { return flag; }));
  // The wait ended when the action happened, not at its deadline.
  EXPECT_EQ(clock.now(), std::chrono::milliseconds(10));
}

TEST(VirtualClock, WaiterReturnsOnceAnotherThreadSleepsPastItsDeadline) {
  VirtualClock clock;
  std::mutex m;
  std::condition_variable cv;
  std::thread sleeper([&] { clock.sleep(1h); });
  std::unique_lock lock(m);
  // Whichever moves the clock first, the wait ends unsatisfied at or after
  // its deadline and never before.
  EXPECT_FALSE(clock.waitFor(lock, cv, 1s, [] { return false; }));
  EXPECT_GE(clock.now(), std::chrono::seconds(1));
  lock.unlock();
  sleeper.join();
  // Not exactly one hour: if the wait moved the clock first, the sleep may start at 1 s and end at
  // 1 h 1 s.
  EXPECT_GE(clock.now(), std::chrono::hours(1));
}

TEST(VirtualClock, LocalTimeFollowsVirtualTime) {
  VirtualClock clock({2026, 12, 31, 23, 59, 59, 500, 4});
  // 59.500 s plus 0.700 s is 60.200 s, which carries through minute, hour, day, month and year and
  // leaves 200 ms.
  clock.sleep(700ms);
  const auto t = clock.localTime();
  EXPECT_EQ(t.year, 2027);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.millisecond, 200);
}

TEST(SystemClock, LocalTimeIsTheCalendarTimeTheCLibraryPrints) {
  const auto clock = platform::makeSystemClock();
  // Formatted by strftime, which counts months and years on its own; read
  // before and after, so that a minute that turns in between is taken again.
  const auto printed = [] {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M day %w", &tm);
    return std::string(text);
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string before = printed();
    const platform::LocalTime t = clock->localTime();
    if (printed() != before) continue;
    char mine[32];
    std::snprintf(mine, sizeof mine, "%04d-%02d-%02d %02d:%02d day %d", t.year, t.month, t.day, t.hour,
                  t.minute, t.dayOfWeek);
    EXPECT_EQ(mine, before);
    EXPECT_GE(t.second, 0);
    // The C library's range runs to 60 to allow for a leap second.
    EXPECT_LE(t.second, 60);
    EXPECT_GE(t.millisecond, 0);
    EXPECT_LT(t.millisecond, 1000);
    return;
  }
  FAIL() << "the minute kept turning";
}
