/*
 * Reads the sensing window through a test item, checks it, and cuts the two reference images out
 * of one raw frame. The full image is scaled first and the window image is copied from it, so both
 * hold the same value for the same node.
 */
#include "panel/touch/reference_images.h"

#include <stdexcept>
#include <string>

#include "engine/core/test_item.h"
#include "panel/touch/reference_gain.h"

namespace testprogram {

SensingWindow ReadSensingWindow(testitem::TestItem& item) {
  SensingWindow w;
  item.MOD_GetPhyParams(w.firstColumn, w.lastColumn, w.firstRow, w.lastRow, w.frameWidth,
                        w.frameHeight);
  // Last columns and rows are inclusive, hence the strict comparison with the frame size.
  const bool inside = w.firstColumn <= w.lastColumn && w.firstRow <= w.lastRow &&
                      w.lastColumn < w.frameWidth && w.lastRow < w.frameHeight;
  if (!inside) {
    throw std::runtime_error("sensing window columns " + std::to_string(w.firstColumn) + ".." +
                             std::to_string(w.lastColumn) + ", rows " + std::to_string(w.firstRow) +
                             ".." + std::to_string(w.lastRow) + " outside the frame of " +
                             std::to_string(w.frameWidth) + " x " + std::to_string(w.frameHeight));
  }
  return w;
}

void CaptureReferenceImages(std::span<const std::uint16_t> frame, const SensingWindow& window,
                            std::int32_t algoRsvd7, std::int32_t lvsCfg,
                            std::vector<std::uint16_t>& allImg,
                            std::vector<std::uint16_t>& windowImg) {
  const testitem::ReferenceGain gain = testitem::MakeReferenceGain(algoRsvd7, lvsCfg);
  allImg.assign(window.frameNodes(), 0);
  // A frame shorter than the image leaves the remaining nodes at 0; surplus values are ignored.
  for (std::size_t i = 0; i < allImg.size() && i < frame.size(); ++i) allImg[i] = gain.apply(frame[i]);
  windowImg.clear();
  windowImg.reserve(window.windowNodes());
  // The index is not checked here, so the window must lie inside the frame. With a frame width of
  // 10, row 2, column 3 is node 23.
  for (std::size_t r = window.firstRow; r <= window.lastRow; ++r)
    for (std::size_t c = window.firstColumn; c <= window.lastColumn; ++c)
      windowImg.push_back(allImg[r * window.frameWidth + c]);
}

}  // namespace testprogram
