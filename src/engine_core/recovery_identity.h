#pragma once
// The identity a controller shows while it runs its boot loader rather than its
// firmware: such a controller is served whatever its interfaces show and takes
// the programmer's reset and update paths, so that it can be brought back.

#include <string>

#include "device/controller/controller_protocol.h"
#include "device/controller/controller_unit.h"
#include "device/controller/lumivane_device.h"

namespace testprogram::testitem {

inline bool ShowsRecoveryIdentity(const lv_device::LumivaneDevice& device) {
  namespace p = lv_device::protocol;
  return device.m_Parameters.getMyUsbVid() == p::kRecoveryVid &&
         device.m_Parameters.getMyUsbPid() == p::kRecoveryPid &&
         device.firmwareId() == p::kRecoveryFirmwareId;
}

// A reboot counts only once the controller runs its firmware again: the line
// that says it came back in its boot loader, and what came back.
inline std::string BootLoaderReturnText(const lv_device::LumivaneDevice& device) {
  return "Warning: the controller came back in its boot loader (" +
         lv_device::describeUnit(lv_device::currentUnit(device)) + ") !!";
}

}  // namespace testprogram::testitem
