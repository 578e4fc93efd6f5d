#pragma once
// Every pause, poll and time-out of the station goes through the process clock, so
// that tests can run a whole test program on a virtual clock in milliseconds.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

using Duration = std::chrono::nanoseconds;
// Monotonic time since the clock was made.
using TimePoint = std::chrono::nanoseconds;

struct LocalTime {
  int year = 0;
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int dayOfWeek = 0;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;

  virtual TimePoint now() const = 0;
  virtual void sleep(Duration d) = 0;
  virtual LocalTime localTime() const = 0;

  // Waits on `cv` (with `lock` held on entry) until `ready()` holds or the clock
  // reaches `deadline`. Returns `ready()`. Spurious wakes are handled here.
  virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                         TimePoint deadline, const std::function<bool()>& ready) = 0;

  // Runs `action` once the clock has reached `at`. The simulated controller uses
  // this for its own delays (reboot, re-plug, calibration).
  virtual void callAt(TimePoint at, std::function<void()> action) = 0;

  // Counts per second of the high-resolution counter (for the speed factor).
  virtual std::uint64_t counterFrequency() const = 0;

  bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Duration d,
               const std::function<bool()>& ready) {
    return waitUntil(lock, cv, now() + d, ready);
  }
  void sleepMs(std::int64_t ms) { sleep(std::chrono::milliseconds(ms)); }
  std::int64_t nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now()).count();
  }
};

// The process clock: the system clock unless a test installed another.
Clock& clock();

// Installs `c` as the process clock for the life of this object (tests).
class ScopedClock {
 public:
  explicit ScopedClock(Clock& c);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

std::unique_ptr<Clock> makeSystemClock();

}  // namespace platform
