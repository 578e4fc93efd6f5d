/*
 * Copies the controller's frame size and channel limits into one checked window, then fetches raw
 * frames sized to it, so that the golden statistics can index a frame and their tables by absolute
 * channel number.
 */
#include "panel/electrical/golden_frame.h"

#include "device/controller/lumivane_device.h"

namespace testprogram::testitem {

std::optional<SensingWindow> ReadSensingWindow(const lv_device::LumivaneDevice& device,
                                               std::string& why) {
  SensingWindow w;
  w.frameWidth = device.m_FrameWidth.load();
  w.frameHeight = device.m_FrameHeight.load();
  w.firstCS = device.m_FirstCS.load();
  w.lastCS = device.m_LastCS.load();
  w.firstCD = device.m_FirstCD.load();
  w.lastCD = device.m_LastCD.load();
  // Both ends of each range are inclusive, so a last channel has to be below the size it indexes:
  // with a frame width of 128, lastCS 127 passes and 128 is refused.
  if (w.firstCS > w.lastCS || w.firstCD > w.lastCD || w.lastCS >= w.frameWidth ||
      w.lastCD >= w.frameHeight || w.lastCS >= kGoldenSenseChannels ||
      w.lastCD >= kGoldenDriveChannels) {
    why = "sensing window CS " + std::to_string(w.firstCS) + ".." + std::to_string(w.lastCS) +
          ", CD " + std::to_string(w.firstCD) + ".." + std::to_string(w.lastCD) +
          " does not fit the frame " + std::to_string(w.frameWidth) + " x " +
          std::to_string(w.frameHeight);
    return std::nullopt;
  }
  return w;
}

bool ReadGoldenFrame(lv_device::LumivaneDevice& device, const SensingWindow& window,
                     std::vector<std::uint16_t>& frame) {
  // Clears what an earlier read left in the buffer and sizes it to the whole frame, not just the
  // window.
  frame.assign(static_cast<std::size_t>(window.frameWidth) * window.frameHeight, 0);
  return device.ControllerGetImg(frame, true);
}

}  // namespace testprogram::testitem
