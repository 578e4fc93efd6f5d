#pragma once
// The bar-code item: asks the operator for the panel's bar code and keeps it
// for the rest of the run.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine_core/test_item.h"

namespace testprogram::testitem {

class BarCodeInfo : public TestItem {
 public:
  explicit BarCodeInfo(std::uint32_t subType, std::int32_t position = 0,
                       std::string_view displayName = "Default",
                       lv_device::LumivaneDevice* device = nullptr);

  ItemKind Kind() const override { return ItemKind::BarCodeInfo; }

  void Execute() override;
  void Dispose(bool disposing) override;

  std::int32_t get_BarCodeLength() const { return m_BarCodeLength; }
  std::int32_t get_UseCountdown() const { return m_UseCountdown; }
 private:
  void SetupDesc(std::uint32_t subType);

  std::int32_t m_BarCodeLength = 0;
  std::int32_t m_UseCountdown = 0;
};

}  // namespace testprogram::testitem
