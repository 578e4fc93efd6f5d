#pragma once
// The full-screen drawing surface as the station's logic sees it: its size,
// whether it shows, and the operator controls it carries. The Qt window that
// draws it attaches to this model on the UI side and follows every change.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "device/controller/full_screen_surface.h"

namespace testprogram::testitem {

class FullScreen : public lv_device::FullScreenSurface {
 public:
  // Made hidden, closing on Esc, with its cancel button out of sight. `flag` and
  // `number` are kept for the drawing tests; nothing else reads them.
  FullScreen(std::int32_t width, std::int32_t height, bool flag, std::int32_t number);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  bool flag() const { return flag_; }
  std::int32_t number() const { return number_; }

  bool isVisible() const { return visible_.load(); }
  void show();
  void hide();
  bool closesOnEscape() const { return true; }
  bool isCancelButtonVisible() const { return cancelButtonVisible_.load(); }
  void setCancelButtonVisible(bool v);

  // The window that draws the surface: `changed` runs, on whichever thread made the
  // change, after each change of what shows; an empty handler detaches the window.
  // Once this returns, the previous handler is not running and will not run again.
  void attachView(std::function<void()> changed);
  // The operator closed the window (Esc).
  void closedByOperator() { visible_.store(false); }

 private:
  void notify();

  std::int32_t width_;
  std::int32_t height_;
  bool flag_;
  std::int32_t number_;
  std::atomic<bool> visible_{false};
  std::atomic<bool> cancelButtonVisible_{false};
  std::mutex viewMutex_;
  std::function<void()> viewChanged_;
};

}  // namespace testprogram::testitem
