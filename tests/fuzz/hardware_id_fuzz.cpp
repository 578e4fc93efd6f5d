// The device identity texts read from sysfs (hexadecimal and decimal attributes, the
// HID device's uevent) and the hardware id text built from them, which the interface
// rules read. A built text carries the ids it was built from, and each interface of a
// composite controller is taken by exactly one rule.
#include <cstdio>
#include <string>

#include "device/hid/interface_rule.h"
#include "fuzz_support.h"
#include "platform/hid/hardware_id.h"

namespace {

void checkHardwareIdText(const hid::UsbIdentity& id) {
  const std::string text = hid::hardwareIdText(id);
  char ids[32];
  std::snprintf(ids, sizeof ids, "HID\\VID_%04X&PID_%04X", id.vendorId, id.productId);
  fuzz::check(text.rfind(ids, 0) == 0, "a hardware id does not start with its ids: " + text);
  const std::string lower = UsbHid::toLower(text);
  fuzz::check(lower.find(UsbHid::hardwareIdMatchText(id.vendorId, id.productId)) != std::string::npos,
              "a hardware id is not found by its own ids: " + text);
  const bool touch = UsbHid::interfaceRuleAccepts(0, lower);
  const bool vendor = UsbHid::interfaceRuleAccepts(1, lower);
  fuzz::check(touch != vendor, "an interface is taken by both rules or by neither: " + text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  hid::UsbIdentity id;
  id.vendorId = input.u16();
  id.productId = input.u16();
  const std::uint8_t flags = input.byte();
  if ((flags & 1) != 0) id.revision = input.u16();
  if ((flags & 2) != 0) id.interfaceNumber = static_cast<int>(static_cast<std::int16_t>(input.u16()));
  id.composite = (flags & 4) != 0;
  checkHardwareIdText(id);

  const std::string_view attribute = input.piece();
  if (const auto hex = hid::parseHexAttribute(attribute)) {
    char text[16];
    std::snprintf(text, sizeof text, "%x\n", static_cast<unsigned>(*hex));
    fuzz::check(hid::parseHexAttribute(text) == hex, "a hexadecimal attribute reads back otherwise");
  }
  if (const auto dec = hid::parseDecimalAttribute(attribute)) {
    fuzz::check(hid::parseDecimalAttribute(std::to_string(*dec) + "\n") == dec,
                "a decimal attribute reads back otherwise");
  }
  if (const auto fromUevent = hid::identityFromHidUevent(input.restText())) {
    checkHardwareIdText(*fromUevent);
  }
  return 0;
}
