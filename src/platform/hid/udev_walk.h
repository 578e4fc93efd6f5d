#pragma once
// The hidraw nodes through libudev: each session and each monitor holds a
// context of its own, so that no libudev object is shared between threads.

#include <memory>

#include "platform/hid/hidraw_system.h"

namespace hid {

std::unique_ptr<UdevSession> makeUdevSession();
std::unique_ptr<UdevMonitor> makeUdevMonitor();

}  // namespace hid
