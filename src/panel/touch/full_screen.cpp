#include "panel/touch/full_screen.h"

#include <algorithm>

namespace testprogram::testitem {

FullScreen::FullScreen(std::int32_t width, std::int32_t height, bool flag, std::int32_t number)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), flag_(flag), number_(number) {}

void FullScreen::show() {
  visible_.store(true);
  notify();
}

void FullScreen::hide() {
  visible_.store(false);
  notify();
}

void FullScreen::setCancelButtonVisible(bool v) {
  cancelButtonVisible_.store(v);
  notify();
}

void FullScreen::attachView(std::function<void()> changed) {
  std::lock_guard lock(viewMutex_);
  viewChanged_ = std::move(changed);
}

void FullScreen::notify() {
  // Held while the handler runs, so that a window being detached is never called
  // after it has gone; the handler only posts to the window's thread.
  std::lock_guard lock(viewMutex_);
  if (viewChanged_) viewChanged_();
}

}  // namespace testprogram::testitem
