#pragma once
// The ADC-level item: the minimum (sub-type 0) or maximum (sub-type 1) of each
// sense channel in one untouched frame; also the golden-sample capture of both.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine_core/test_item.h"

namespace testprogram::testitem {

class NoiseTest : public TestItem {
 public:
  explicit NoiseTest(std::uint32_t subType, std::int32_t position = 0,
                     std::string_view displayName = "Default",
                     lv_device::LumivaneDevice* device = nullptr);

  ItemKind Kind() const override { return ItemKind::NoiseTest; }

  void Execute() override;
  void Dispose(bool disposing) override;

  // Raises the start-run event, then keeps the minimum and maximum of each
  // sense channel of the first frame that is not all zero (at most 10 tries).
  bool NoiseGolden();
  // Type 0 the golden minimum, any other type the maximum; 0 when nothing was
  // captured or the channel is outside the table.
  std::uint16_t get_CS_Golden(std::int32_t type, std::int32_t channel) const;

  bool get_GoldenFile() const { return m_GoldenFile; }

 private:
  void SetupDesc(std::uint32_t subType);

  bool m_GoldenFile = false;
  bool m_GoldenCaptured = false;
  std::vector<std::uint16_t> m_CsMin;
  std::vector<std::uint16_t> m_CsMax;
};

}  // namespace testprogram::testitem
