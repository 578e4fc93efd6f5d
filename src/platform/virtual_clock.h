#pragma once
// A clock whose time moves only when someone waits on it: a sleep advances
// virtual time at once, a timed wait that nobody satisfies advances it to the
// next scheduled action or its deadline,
// and actions scheduled with callAt run, in time order, on the thread whose
// sleep carries the clock past them.

#include <atomic>
#include <map>
#include <set>

#include "platform/clock.h"

namespace platform {

class VirtualClock final : public Clock {
 public:
  // `start` is the wall-clock time that virtual time 0 stands for.
  explicit VirtualClock(LocalTime start = {2026, 1, 2, 3, 4, 5, 0, 5});

  TimePoint now() const override;
  void sleep(Duration d) override;
  LocalTime localTime() const override;
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 TimePoint deadline, const std::function<bool()>& ready) override;
  void callAt(TimePoint at, std::function<void()> action) override;
  std::uint64_t counterFrequency() const override { return frequency_; }

  void setCounterFrequency(std::uint64_t f) { frequency_ = f; }
  void advance(Duration d) { sleep(d); }
  // Total virtual time spent in sleep() calls (for tests of pauses).
  Duration slept() const;

 private:
  void advanceTo(TimePoint t);
  // Where a timed wait that ran out its grace moves the clock: the next
  // scheduled action, or the wait's deadline when none comes first.
  TimePoint nextStop(TimePoint deadline) const;

  mutable std::mutex mutex_;
  TimePoint now_{0};
  Duration slept_{0};
  LocalTime start_;
  std::uint64_t frequency_ = 10'000'000;
  std::multimap<TimePoint, std::function<void()>> actions_;
  std::multiset<std::condition_variable*> waiters_;  // one entry per waiting thread
  std::mutex advancing_;  // one thread runs scheduled actions at a time
};

}  // namespace platform
