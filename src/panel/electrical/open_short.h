#pragma once
// The open/short item: bad contacts on the sense and drive pins, judged on the
// average of many raw frames per row and per column; also the golden-sample
// capture of averages and deviations per channel and per cell.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "panel/surface_item.h"

namespace testprogram::testitem {

class OpenShort : public SurfaceItem {
 public:
  explicit OpenShort(std::uint32_t subType, std::int32_t position = 0,
                     std::string_view displayName = "Default",
                     lv_device::LumivaneDevice* device = nullptr);

  ItemKind Kind() const override { return ItemKind::OpenShort; }

  void Execute() override;

  // Averages the item's number of frames; false when a frame cannot be read.
  bool OpenShortGolden();
  // Type 0 the golden average, any other type the standard deviation; 0 for a
  // channel outside the table or when nothing was captured.
  std::uint16_t get_CS_Golden(std::int32_t type, std::int32_t channel) const;
  std::uint16_t get_CD_Golden(std::int32_t type, std::int32_t channel) const;
  std::uint16_t get_Raw_Golden(std::int32_t type, std::int32_t senseChannel,
                               std::int32_t driveChannel) const;

  bool get_GoldenFile() const { return m_GoldenFile; }

 private:
  void SetupDesc(std::uint32_t subType);
  std::int32_t goldenFrameCount() const;

  bool m_GoldenFile = false;

  bool m_GoldenCaptured = false;
  std::vector<std::uint16_t> m_CsAvg, m_CsStd;    // by absolute sense channel
  std::vector<std::uint16_t> m_CdAvg, m_CdStd;    // by absolute drive channel
  std::vector<std::uint16_t> m_RawAvg, m_RawStd;  // drive channel * 128 + sense channel
};

}  // namespace testprogram::testitem
