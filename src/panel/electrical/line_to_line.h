/*
 * Declares a test item that sets its names, limits and default parameters from the sub-type while
 * it is being constructed.
 */
#pragma once
// The line-to-line item: differences between neighbouring drive lines' averages.

#include <cstdint>
#include <string_view>

#include "engine_core/test_item.h"

namespace testprogram::testitem {

class LineToLine : public TestItem {
 public:
  // Only the sub-type has to be given; the device pointer defaults to null.
  explicit LineToLine(std::uint32_t subType, std::int32_t position = 0,
                      std::string_view displayName = "Default",
                      lv_device::LumivaneDevice* device = nullptr);

  ItemKind Kind() const override { return ItemKind::LineToLine; }

  void Execute() override;
  void Dispose(bool disposing) override;

 private:
  void SetupDesc(std::uint32_t subType);
};

}  // namespace testprogram::testitem
