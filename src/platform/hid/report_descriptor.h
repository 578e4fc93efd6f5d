#pragma once
// Report lengths from a HID report descriptor, as the system reports them for
// an interface: for each kind the largest report in bytes, plus the report id
// byte (which counts even on a device without report ids).

#include <cstdint>
#include <span>

#include "platform/hid/host.h"

namespace hid {

Capabilities capabilitiesFromReportDescriptor(std::span<const std::uint8_t> descriptor);

}  // namespace hid
