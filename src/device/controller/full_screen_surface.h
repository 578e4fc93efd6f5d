#pragma once
// The controller object only keeps a slot for the full-screen drawing surface;
// the items that draw create the real surface (Qt side) and store it there.

namespace lv_device {

class FullScreenSurface {
 public:
  virtual ~FullScreenSurface() = default;
};

}  // namespace lv_device
