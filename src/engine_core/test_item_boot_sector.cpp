// The boot-sector check of the items that write the controller's flash: a
// controller without its boot loader must not be erased, or it cannot start again.

#include <algorithm>
#include <array>
#include <string>

#include "device/controller/lumivane_device.h"
#include "device/flash/flash_map.h"
#include "engine_core/test_item.h"
#include "engine_core/text_functions.h"
#include "platform/ui_services.h"

namespace testprogram::testitem {

namespace {

constexpr std::uint32_t kBootSectorLast = 31;

}  // namespace

bool TestItem::CheckBootSector() {
  std::array<std::uint8_t, kBootSectorLast + 1> buffer{};
  lv_device::LumivaneDevice* device = m_LumivaneDevice;
  const bool read = device != nullptr && device->m_HidTouch &&
                    device->m_Flash.EP0_SF_PageRead(*device->m_HidTouch, 0, kBootSectorLast, buffer);
  if (!read) {
    AddConsoleLine("Warning: Read boot sector error !!");
    Fail(1931, "Read Boot Sector Error");
    return false;
  }
  const auto& marker = flash::layout::kBootMarker;
  if (std::equal(marker.begin(), marker.end(), buffer.begin())) return true;
  std::string line;
  for (std::size_t i = 0; i < marker.size(); ++i) {
    if (i > 0) line += " ";
    line += "buffer[" + std::to_string(i) + "] : " + UpperHex(buffer[i], 1);
  }
  AddLog(line + std::string(kLineBreak));
  AddConsoleLine("Stop: boot magic number error !!");
  Fail(1932, "Boot Magic Number Error");
  platform::ui().message(
      "Serious error in checking the boot magic number!\nPlease keep the pcb board and contact the FAE!",
      "Lumivane GUI - Message");
  return false;
}

}  // namespace testprogram::testitem
