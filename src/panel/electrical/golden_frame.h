#pragma once
// Raw frames for the golden-sample captures: one read through the controller's
// frame read, and the sensing window checked against the frame before use.

#include <cstdint>
#include <string>
#include <vector>

#include "device/controller/frame_geometry.h"
#include "platform/result.h"

namespace lv_device {
class LumivaneDevice;
}

namespace testprogram::testitem {

// Highest absolute channel numbers the golden tables hold.
inline constexpr std::uint32_t kGoldenSenseChannels = 128;
inline constexpr std::uint32_t kGoldenDriveChannels = 80;

// The controller's sensing window, or the reason when it does not lie inside the
// frame or the golden tables.
platform::Result<lv_device::FrameGeometry> ReadSensingWindow(const lv_device::LumivaneDevice& device);

// Fetches one fresh frame into `frame` (resized to the frame); false when the
// controller could not deliver it.
bool ReadGoldenFrame(lv_device::LumivaneDevice& device, const lv_device::FrameGeometry& window,
                     std::vector<std::uint16_t>& frame);

}  // namespace testprogram::testitem
