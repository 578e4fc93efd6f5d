#pragma once
// The identity item: checks or lists the controller's identifiers and panel
// size, or runs the library check of the controller.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/test_item.h"

namespace testprogram::testitem {

class DeviceInfo : public TestItem {
 public:
  explicit DeviceInfo(std::uint32_t subType);
  DeviceInfo(std::uint32_t subType, std::int32_t position, std::string_view displayName);
  DeviceInfo(std::uint32_t subType, std::int32_t position, std::string_view displayName,
             lv_device::LumivaneDevice* device);

  void Execute() override;
  void Dispose(bool disposing) override;
 private:
  void SetupKind(std::uint32_t subType);
};

}  // namespace testprogram::testitem
