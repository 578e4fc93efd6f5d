#pragma once
// The golden-sample statistics over the sensing window: per sense channel, per
// drive channel and per cell, by absolute channel number.

#include <cstdint>
#include <vector>

#include "panel/electrical/golden_frame.h"

namespace testprogram::testitem {

// Averages and population deviations of every sample that went into a channel
// or cell, over all the frames added.
class OpenShortStatistics {
 public:
  explicit OpenShortStatistics(const lv_device::FrameGeometry& window);
  void add(const std::vector<std::uint16_t>& frame);

  struct Tables {
    std::vector<std::uint16_t> csAvg, csStd;    // kGoldenSenseChannels each
    std::vector<std::uint16_t> cdAvg, cdStd;    // kGoldenDriveChannels each
    std::vector<std::uint16_t> rawAvg, rawStd;  // drive * kGoldenSenseChannels + sense
  };
  Tables tables() const;

 private:
  struct Moments {
    double sum = 0;
    double sumSquares = 0;
    std::uint32_t count = 0;
  };
  lv_device::FrameGeometry window_;
  std::vector<Moments> cs_, cd_, cell_;
};

// Minimum and maximum of each sense channel over the window's rows of one frame.
struct SenseMinMax {
  std::vector<std::uint16_t> min;  // kGoldenSenseChannels each, 0 outside the window
  std::vector<std::uint16_t> max;
};
SenseMinMax MeasureSenseMinMax(const lv_device::FrameGeometry& window, const std::vector<std::uint16_t>& frame);

}  // namespace testprogram::testitem
