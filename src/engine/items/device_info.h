#pragma once
// The identity item: checks or lists the controller's identifiers and panel
// size, or runs the library check of the controller.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine_core/test_item.h"

namespace testprogram::testitem {

class DeviceInfo : public TestItem {
 public:
  // Bits of the identity check's mask, and of the listing's.
  static constexpr std::uint32_t kCheckHardwareId = 1, kCheckFirmwareId = 2, kCheckWidth = 4,
                                 kCheckHeight = 8;
  static constexpr std::uint32_t kListHardwareId = 1, kListSerial = 2, kListFirmware = 4;

  explicit DeviceInfo(std::uint32_t subType, std::int32_t position = 0,
                      std::string_view displayName = "Default",
                      lv_device::LumivaneDevice* device = nullptr);

  ItemKind Kind() const override { return ItemKind::DeviceInfo; }

  void Execute() override;
  void Dispose(bool disposing) override;

  // 100, or the code of the last selected field that differs from the parameter
  // string's expected value. Leaves the measured values in characters 32-63 of
  // the parameter string.
  double Check_FWID(std::uint32_t mask);
  // The identity lines in the console and log texts; 100.
  double Get_HWSN(std::uint32_t mask);
  // The firmware identifier as "S1.3.30 (r376)"; empty when it is 0.
  std::string getFWID();
  // The challenge and answer of the controller's library: 100 or 999.
  double Check_External_Library();

 private:
  void SetupDesc(std::uint32_t subType);
};

// The firmware text of `firmwareId` as the identity listing shows it.
std::string FirmwareText(std::uint32_t firmwareId);

}  // namespace testprogram::testitem
