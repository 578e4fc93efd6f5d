#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "platform/virtual_clock.h"

using namespace std::chrono_literals;
using platform::VirtualClock;

TEST(VirtualClock, SleepAdvancesAtOnceAndRunsScheduledActionsInOrder) {
  VirtualClock clock;
  std::vector<int> order;
  clock.callAt(std::chrono::seconds(2), [&] { order.push_back(2); });
  clock.callAt(std::chrono::seconds(1), [&] { order.push_back(1); });
  clock.callAt(std::chrono::seconds(5), [&] { order.push_back(5); });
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

TEST(VirtualClock, WaiterWakesWhenAnotherThreadSleepsPastItsDeadline) {
  VirtualClock clock;
  std::mutex m;
  std::condition_variable cv;
  bool flag = false;
  // The waiter waits only once the sleeper runs: a thread slow to start (a
  // loaded machine) would otherwise leave the wait unsatisfied past its real
  // grace time, and the wait would rightly run out its virtual time.
  std::latch sleeperRunning(1);
  std::thread sleeper([&] {
    sleeperRunning.count_down();
    clock.sleep(10ms);
    {
      std::lock_guard g(m);
      flag = true;
    }
    cv.notify_all();
  });
  sleeperRunning.wait();
  std::unique_lock lock(m);
  EXPECT_TRUE(clock.waitFor(lock, cv, 10s, [&] { return flag; }));
  lock.unlock();
  sleeper.join();
}

TEST(VirtualClock, LocalTimeFollowsVirtualTime) {
  VirtualClock clock({2026, 12, 31, 23, 59, 59, 500, 4});
  clock.sleep(700ms);
  const auto t = clock.localTime();
  EXPECT_EQ(t.year, 2027);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.millisecond, 200);
}
