#pragma once
// The hardware id text the interface rules read, built from the USB parents of
// a hidraw node the way the system names a HID interface:
// "HID\VID_29BD&PID_4101&REV_0100&MI_00" (MI only on a composite device), and
// "&Col02" after it for each top-level collection of an interface of several.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hid {

struct UsbIdentity {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::optional<std::uint16_t> revision;        // bcdDevice
  std::optional<int> interfaceNumber;          // bInterfaceNumber
  bool composite = false;                      // bNumInterfaces > 1
  std::string physicalPath;                    // the USB device's sysfs folder
  std::string portPath;                        // the same, only when a USB device was found
  int busNumber = -1;                          // for the string descriptors
  int deviceAddress = -1;
};

// `collection` numbered from 1.
std::string hardwareIdText(const UsbIdentity& id, std::optional<int> collection = std::nullopt);
// An interface's hardware id with the part that names its collection `collection` (from 1).
std::string collectionHardwareId(std::string_view interfaceId, int collection);

// A sysfs attribute in hexadecimal ("29bd\n"); nullopt when it is not one.
std::optional<std::uint32_t> parseHexAttribute(std::string_view text);
// A sysfs attribute in decimal ("3\n").
std::optional<std::uint32_t> parseDecimalAttribute(std::string_view text);
// The ids of a HID device's uevent ("HID_ID=0003:000029BD:00004101").
std::optional<UsbIdentity> identityFromHidUevent(std::string_view uevent);

// Walks up from a hidraw node's sysfs folder to its USB interface and device.
// Falls back to the HID device's uevent for a device without USB parents.
std::optional<UsbIdentity> usbIdentityFromSysfs(const std::filesystem::path& hidrawSysfsDir);

}  // namespace hid
