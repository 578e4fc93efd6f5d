#pragma once
// One open hidraw node. Every exchange with a device node passes here, through
// the system-call seam, and can be traced in hex.

#include <memory>
#include <string>

#include "platform/hid/hardware_id.h"
#include "platform/hid/hidraw_system.h"
#include "platform/hid/host.h"

namespace hid {

std::unique_ptr<Device> openHidraw(HidrawSystem& system, const std::string& devnode,
                                   Access access, const UsbIdentity& identity);

}  // namespace hid
