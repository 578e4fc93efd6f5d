/*
 * Reads the sensing window and turns one raw frame into a full image and a window image.
 * ReadSensingWindow rejects a window that does not fit its frame, and CaptureReferenceImages
 * relies on that check because it makes none itself.
 */
#include "panel/touch/reference_images.h"

#include <stdexcept>
#include <string>

#include "engine_core/test_item.h"
#include "panel/touch/reference_gain.h"

namespace testprogram {

lv_device::FrameGeometry ReadSensingWindow(testitem::TestItem& item) {
  lv_device::FrameGeometry w;
  item.MOD_GetPhyParams(w.firstCS, w.lastCS, w.firstCD, w.lastCD, w.width, w.height);
  // Last indexes are inclusive, so a frame 10 wide allows lastCS up to 9. The first two tests also
  // rule out an empty window.
  const bool inside = w.firstCS <= w.lastCS && w.firstCD <= w.lastCD && w.lastCS < w.width &&
                      w.lastCD < w.height;
  if (!inside) {
    throw std::runtime_error("sensing window columns " + std::to_string(w.firstCS) + ".." +
                             std::to_string(w.lastCS) + ", rows " + std::to_string(w.firstCD) +
                             ".." + std::to_string(w.lastCD) + " outside the frame of " +
                             std::to_string(w.width) + " x " + std::to_string(w.height));
  }
  return w;
}

void CaptureReferenceImages(std::span<const std::uint16_t> frame, const lv_device::FrameGeometry& window,
                            std::int32_t algoRsvd7, std::int32_t lvsCfg,
                            std::vector<std::uint16_t>& allImg,
                            std::vector<std::uint16_t>& windowImg) {
  const testitem::ReferenceGain gain = testitem::MakeReferenceGain(algoRsvd7, lvsCfg);
  allImg.assign(window.nodes(), 0);
  // A short frame leaves the remaining nodes at 0, and surplus values are ignored.
  for (std::size_t i = 0; i < allImg.size() && i < frame.size(); ++i) allImg[i] = gain.apply(frame[i]);
  windowImg.clear();
  windowImg.reserve(window.windowNodes());
  // Columns 2 to 4 give three values per row. They come from allImg and so are already scaled;
  // applying the gain again would scale them twice.
  for (std::size_t cd = window.firstCD; cd <= window.lastCD; ++cd)
    for (std::size_t cs = window.firstCS; cs <= window.lastCS; ++cs)
      windowImg.push_back(window.at(allImg, cs, cd));
}

}  // namespace testprogram
