/*
 * Keeps running sums of raw samples and turns them into averages and deviations, and finds the
 * lowest and highest sample per sense channel. A frame is not needed after add, because sum, sum
 * of squares and count are enough for tables. Results are indexed by absolute channel number, so
 * entries outside the window stay 0.
 */
#include "panel/electrical/golden_stats.h"

#include <algorithm>
#include <cmath>

namespace testprogram::testitem {
namespace {

std::uint16_t clamp16(double v) {
  // Rounds first and limits second: 12.5 becomes 13, 70000 becomes 65535.
  return static_cast<std::uint16_t>(std::clamp(std::lround(v), 0L, 65535L));
}

}  // namespace

OpenShortStatistics::OpenShortStatistics(const lv_device::FrameGeometry& window)
    : window_(window),
      cs_(kGoldenSenseChannels),
      cd_(kGoldenDriveChannels),
      cell_(kGoldenSenseChannels * kGoldenDriveChannels) {}

void OpenShortStatistics::add(const std::vector<std::uint16_t>& frame) {
  // A frame too short for the window is skipped whole, leaving sums and counts consistent.
  if (frame.size() < window_.nodes()) return;
  for (std::uint32_t d = window_.firstCD; d <= window_.lastCD; ++d) {
    for (std::uint32_t s = window_.firstCS; s <= window_.lastCS; ++s) {
      const double v = window_.at(frame, s, d);
      // One sample feeds its sense channel, its drive channel and its cell; drive 2, sense 5 is
      // cell 2 * 128 + 5 = 261.
      for (Moments* m : {&cs_[s], &cd_[d], &cell_[d * kGoldenSenseChannels + s]}) {
        m->sum += v;
        m->sumSquares += v * v;
        ++m->count;
      }
    }
  }
}

OpenShortStatistics::Tables OpenShortStatistics::tables() const {
  auto fill = [](const std::vector<Moments>& in, std::vector<std::uint16_t>& avg,
                 std::vector<std::uint16_t>& dev) {
    avg.assign(in.size(), 0);
    dev.assign(in.size(), 0);
    for (std::size_t i = 0; i < in.size(); ++i) {
      if (in[i].count == 0) continue;
      const double mean = in[i].sum / in[i].count;
      avg[i] = clamp16(mean);
      // Mean of the squares minus the squared mean: samples 10 and 14 give 148 - 144 = 4, so a
      // deviation of 2. The max keeps rounding errors from handing sqrt a negative number.
      dev[i] = clamp16(std::sqrt(std::max(0.0, in[i].sumSquares / in[i].count - mean * mean)));
    }
  };
  Tables t;
  fill(cs_, t.csAvg, t.csStd);
  fill(cd_, t.cdAvg, t.cdStd);
  fill(cell_, t.rawAvg, t.rawStd);
  return t;
}

SenseMinMax MeasureSenseMinMax(const lv_device::FrameGeometry& window, const std::vector<std::uint16_t>& frame) {
  SenseMinMax out{std::vector<std::uint16_t>(kGoldenSenseChannels, 0),
                  std::vector<std::uint16_t>(kGoldenSenseChannels, 0)};
  if (frame.size() < window.nodes()) return out;
  for (std::uint32_t s = window.firstCS; s <= window.lastCS; ++s) {
    std::uint16_t lo = 0xFFFF;
    std::uint16_t hi = 0;
    for (std::uint32_t d = window.firstCD; d <= window.lastCD; ++d) {
      lo = std::min(lo, window.at(frame, s, d));
      hi = std::max(hi, window.at(frame, s, d));
    }
    out.min[s] = lo;
    out.max[s] = hi;
  }
  return out;
}

}  // namespace testprogram::testitem
