#include "platform/virtual_clock.h"

#include <algorithm>
#include <ctime>
#include <thread>

namespace platform {
namespace {

// How long a timed wait on the virtual clock lets other threads act, in real
// time, before it counts as having waited its whole (virtual) time.
constexpr auto kRealGrace = std::chrono::milliseconds(1);

}  // namespace

VirtualClock::VirtualClock(LocalTime start) : start_(start) {}

TimePoint VirtualClock::now() const {
  std::lock_guard guard(mutex_);
  return now_;
}

Duration VirtualClock::slept() const {
  std::lock_guard guard(mutex_);
  return slept_;
}

void VirtualClock::sleep(Duration d) {
  if (d < Duration::zero()) d = Duration::zero();
  TimePoint target;
  {
    std::lock_guard guard(mutex_);
    slept_ += d;
    target = now_ + d;
  }
  advanceTo(target);
}

void VirtualClock::advanceTo(TimePoint target) {
  std::lock_guard runner(advancing_);
  for (;;) {
    std::function<void()> action;
    {
      std::lock_guard guard(mutex_);
      auto first = actions_.begin();
      if (first == actions_.end() || first->first > target) {
        if (target > now_) now_ = target;
        break;
      }
      if (first->first > now_) now_ = first->first;
      action = std::move(first->second);
      actions_.erase(first);
    }
    action();
  }
  // Under the lock: a waiter leaves the set before its condition variable
  // (often a local of its caller) is gone, so none is woken after that.
  std::lock_guard guard(mutex_);
  for (auto* cv : waiters_) cv->notify_all();
}

TimePoint VirtualClock::nextStop(TimePoint deadline) const {
  std::lock_guard guard(mutex_);
  if (actions_.empty() || actions_.begin()->first >= deadline) return deadline;
  return std::max(actions_.begin()->first, now_);
}

LocalTime VirtualClock::localTime() const {
  std::tm tm{};
  tm.tm_year = start_.year - 1900;
  tm.tm_mon = start_.month - 1;
  tm.tm_mday = start_.day;
  tm.tm_hour = start_.hour;
  tm.tm_min = start_.minute;
  tm.tm_sec = start_.second;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now()).count();
  const std::int64_t totalMs = start_.millisecond + elapsed;
  tm.tm_sec += static_cast<int>(totalMs / 1000);
  std::time_t t = timegm(&tm);
  std::tm out{};
  gmtime_r(&t, &out);
  return {out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min,
          out.tm_sec,         static_cast<int>(totalMs % 1000), out.tm_wday};
}

bool VirtualClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                             TimePoint deadline, const std::function<bool()>& ready) {
  {
    std::lock_guard guard(mutex_);
    waiters_.insert(&cv);
  }
  bool result = false;
  for (;;) {
    if (ready()) {
      result = true;
      break;
    }
    if (now() >= deadline) break;
    if (cv.wait_for(lock, kRealGrace) == std::cv_status::timeout && !ready()) {
      // Nobody moved the clock or made us ready in the grace time: time goes
      // on as a sleep would, but only to the next scheduled action, after
      // which readiness is looked at again (a re-plug that the simulated
      // controller scheduled ends the wait when it happens, not at its end).
      lock.unlock();
      advanceTo(nextStop(deadline));
      lock.lock();
    }
  }
  {
    std::lock_guard guard(mutex_);
    waiters_.erase(waiters_.find(&cv));
  }
  return result;
}

void VirtualClock::callAt(TimePoint at, std::function<void()> action) {
  std::lock_guard guard(mutex_);
  actions_.emplace(at, std::move(action));
}

}  // namespace platform
