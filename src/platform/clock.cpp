/*
 * Implements the process clock on the steady clock, with all time points counted from the clock's
 * construction. Scheduled actions wait in a map sorted by time and run one after another on a
 * single timer thread, which shares the map and the stop flag with callers under one mutex.
 * clock() hands out the installed clock if there is one, else a system clock made on first use.
 */
#include "platform/clock.h"

#include <ctime>
#include <map>
#include <thread>

namespace platform {
namespace {

class SystemClock final : public Clock {
 public:
  SystemClock() : start_(std::chrono::steady_clock::now()) {}
  // The flag is set under the mutex so the timer thread cannot miss it between its test and its
  // wait. Actions still queued are dropped; one already running is waited for.
  ~SystemClock() override {
    {
      std::lock_guard guard(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
    if (timer_.joinable()) timer_.join();
  }

  TimePoint now() const override { return std::chrono::steady_clock::now() - start_; }

  void sleep(Duration d) override {
    if (d > Duration::zero()) std::this_thread::sleep_for(d);
  }

  LocalTime localTime() const override {
    using namespace std::chrono;
    const auto wall = system_clock::now();
    const std::time_t t = system_clock::to_time_t(wall);
    std::tm tm{};
    localtime_r(&t, &tm);
    const auto ms = duration_cast<milliseconds>(wall.time_since_epoch()).count() % 1000;
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
            tm.tm_min,         tm.tm_sec,     static_cast<int>(ms), tm.tm_wday};
  }

  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 TimePoint deadline, const std::function<bool()>& ready) override {
    return cv.wait_until(lock, start_ + deadline, ready);
  }

  void callAt(TimePoint at, std::function<void()> action) override {
    std::lock_guard guard(mutex_);
    actions_.emplace(at, std::move(action));
    // The thread starts with the first action; holding the mutex ensures only one is made.
    if (!timer_.joinable()) timer_ = std::thread([this] { runTimer(); });
    cv_.notify_all();
  }

  std::uint64_t counterFrequency() const override {
    // The steady clock counts in nanoseconds on Linux.
    using P = std::chrono::steady_clock::period;
    return static_cast<std::uint64_t>(P::den / P::num);
  }

 private:
  void runTimer() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (actions_.empty()) {
        cv_.wait(lock);
        continue;
      }
      const auto first = actions_.begin();
      // The queue is looked at afresh after each wake, because an earlier action may have been
      // added meanwhile.
      if (now() < first->first) {
        cv_.wait_until(lock, start_ + first->first);
        continue;
      }
      auto action = std::move(first->second);
      actions_.erase(first);
      // Unlocked while the action runs, so that it can call callAt itself without deadlock.
      lock.unlock();
      action();
      lock.lock();
    }
  }

  std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::multimap<TimePoint, std::function<void()>> actions_;
  bool stopping_ = false;
  std::thread timer_;
};

Clock*& installed() {
  static Clock* current = nullptr;
  return current;
}

}  // namespace

std::unique_ptr<Clock> makeSystemClock() { return std::make_unique<SystemClock>(); }

Clock& clock() {
  if (Clock* c = installed()) return *c;
  static const std::unique_ptr<Clock> system = makeSystemClock();
  return *system;
}

// Remembers the clock it displaces, so nested scopes must end in reverse order.
ScopedClock::ScopedClock(Clock& c) : previous_(installed()) { installed() = &c; }
ScopedClock::~ScopedClock() { installed() = previous_; }

}  // namespace platform
