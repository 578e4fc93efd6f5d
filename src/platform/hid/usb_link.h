#pragma once
// The USB device behind a hidraw node through libusb: opened by bus number and
// address for string descriptors on endpoint 0, with no interface claimed, so
// that the kernel's HID driver keeps the device.

#include <memory>

#include "platform/hid/hidraw_system.h"

namespace hid {

std::unique_ptr<UsbLink> openUsbLink(int busNumber, int deviceAddress);

}  // namespace hid
