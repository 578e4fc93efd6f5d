#pragma once
// For tests whose condition is met by another thread in real (if little) time:
// polls it every millisecond for at most two seconds.

#include <chrono>
#include <thread>

namespace testsupport {

template <typename Pred>
bool eventually(Pred pred) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testsupport
