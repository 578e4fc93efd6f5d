#pragma once
// The Linux HID host: hidraw nodes found through libudev, USB strings through
// libusb, arrival and removal from a udev monitor.

#include <memory>

#include "platform/hid/hidraw_system.h"
#include "platform/hid/host.h"

namespace hid {

std::unique_ptr<Host> makeHidrawHost();
// Over another system (a fake kernel in tests).
std::unique_ptr<Host> makeHidrawHost(HidrawSystem& system);

}  // namespace hid
