#pragma once
// The Linux HID host: hidraw nodes found through libudev, USB strings through
// libusb, arrival and removal from a udev monitor.

#include <memory>

#include "platform/hid/host.h"

namespace hid {

std::unique_ptr<Host> makeHidrawHost();

}  // namespace hid
