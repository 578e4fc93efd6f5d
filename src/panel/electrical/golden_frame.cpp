/*
 * Reads the controller's sensing window and fetches raw frames for the golden captures. Callers
 * take the window from ReadSensingWindow first, then pass it to ReadGoldenFrame, which sizes the
 * buffer by its node count.
 */
#include "panel/electrical/golden_frame.h"

#include "device/controller/lumivane_device.h"

namespace testprogram::testitem {

platform::Result<lv_device::FrameGeometry> ReadSensingWindow(const lv_device::LumivaneDevice& device) {
  lv_device::FrameGeometry w;
  // Each value is loaded once, so the check below and the caller's loops work on the same numbers.
  w.width = device.m_FrameWidth.load();
  w.height = device.m_FrameHeight.load();
  w.firstCS = device.m_FirstCS.load();
  w.lastCS = device.m_LastCS.load();
  w.firstCD = device.m_FirstCD.load();
  w.lastCD = device.m_LastCD.load();
  // Channels count from zero: with 128 sense channels, 127 is the highest last channel that
  // passes.
  if (w.firstCS > w.lastCS || w.firstCD > w.lastCD || w.lastCS >= w.width ||
      w.lastCD >= w.height || w.lastCS >= kGoldenSenseChannels ||
      w.lastCD >= kGoldenDriveChannels) {
    return platform::Result<lv_device::FrameGeometry>::failure(
        "sensing window CS " + std::to_string(w.firstCS) + ".." + std::to_string(w.lastCS) + ", CD " +
        std::to_string(w.firstCD) + ".." + std::to_string(w.lastCD) + " does not fit the frame " +
        std::to_string(w.width) + " x " + std::to_string(w.height));
  }
  return platform::Result<lv_device::FrameGeometry>::success(w);
}

bool ReadGoldenFrame(lv_device::LumivaneDevice& device, const lv_device::FrameGeometry& window,
                     std::vector<std::uint16_t>& frame) {
  frame.assign(window.nodes(), 0);
  return device.ControllerGetImg(frame, true);
}

}  // namespace testprogram::testitem
