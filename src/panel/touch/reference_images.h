#pragma once
// The run's reference images: the sensing window as the parameter model gives
// it, and both images taken from one raw frame under the reference gain rule.
// The run engine's pre-test and the touch-panel kind's global reference image
// fill the same images, so they take them the one way.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "device/controller/frame_geometry.h"

namespace testprogram {

namespace testitem {
class TestItem;
}

// The sensing window inside the frame, as the parameter model gives it, through the item's wrappers; throws std::runtime_error when it
// does not lie inside the frame, and the model's error for a name it lacks.
lv_device::FrameGeometry ReadSensingWindow(testitem::TestItem& item);

// Both reference images from one frame, each value scaled by the reference gain
// rule (ALGO_RSVD7, LVS_CFG) and limited to 65535; the window image row by row.
void CaptureReferenceImages(std::span<const std::uint16_t> frame, const lv_device::FrameGeometry& window,
                            std::int32_t algoRsvd7, std::int32_t lvsCfg,
                            std::vector<std::uint16_t>& allImg,
                            std::vector<std::uint16_t>& windowImg);

}  // namespace testprogram
