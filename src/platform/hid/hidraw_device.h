#pragma once
// One open hidraw node. This file pair is the station's only place that calls
// ioctl, read and write on a device node; every exchange can be traced in hex.

#include <memory>
#include <string>

#include "platform/hid/hardware_id.h"
#include "platform/hid/host.h"

namespace hid {

std::unique_ptr<Device> openHidraw(const std::string& devnode, Access access,
                                   const UsbIdentity& identity);

}  // namespace hid
