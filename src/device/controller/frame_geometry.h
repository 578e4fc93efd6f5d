#pragma once
// The controller's frame and the sensing window inside it: sense channels (CS)
// run along the frame's width, drive channels (CD) along its height, and the
// frame is stored drive row by drive row. The device, the panel items and the
// run engine all read the window this one way.

#include <cstddef>
#include <cstdint>
#include <span>

namespace lv_device {

struct FrameGeometry {
  std::uint16_t width = 48;
  std::uint16_t height = 32;
  std::uint16_t firstCS = 0;
  std::uint16_t lastCS = 0;
  std::uint16_t firstCD = 0;
  std::uint16_t lastCD = 0;

  std::uint32_t nodes() const { return static_cast<std::uint32_t>(width) * height; }
  std::size_t windowNodes() const {
    return std::size_t(lastCS - firstCS + 1) * std::size_t(lastCD - firstCD + 1);
  }
  std::size_t index(std::size_t cs, std::size_t cd) const { return cd * width + cs; }
  std::uint16_t at(std::span<const std::uint16_t> frame, std::size_t cs, std::size_t cd) const {
    return frame[index(cs, cd)];
  }
};

}  // namespace lv_device
