#pragma once
// The reset item: soft-resets the controller and waits until it has left the
// bus and come back.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine_core/test_item.h"

namespace testprogram::testitem {

class ConnectDevice : public TestItem {
 public:
  explicit ConnectDevice(std::uint32_t subType, std::int32_t position = 0,
                         std::string_view displayName = "Default",
                         lv_device::LumivaneDevice* device = nullptr);

  ItemKind Kind() const override { return ItemKind::ConnectDevice; }

  void Execute() override;
  void Dispose(bool disposing) override;
 private:
  void SetupDesc(std::uint32_t subType);
};

}  // namespace testprogram::testitem
