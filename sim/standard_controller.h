#pragma once
// The simulated controller as the station meets it under LUMIVANE_HID=sim:
// the core plus every module that plays one of the controller's functions.

#include <memory>
#include <string_view>

#include "sim/controller.h"
#include "sim/host.h"

namespace sim {

// A module installs its handlers on a controller of the given profile; the
// controller keeps what the handlers share.
using ModuleInstaller = void (*)(const std::shared_ptr<Controller>& controller, const Profile& profile);

std::shared_ptr<Controller> makeStandardController(const Profile& profile);

// A host over one standard controller of the named profile ("" = type S);
// nullptr for an unknown profile name.
std::unique_ptr<Host> makeStandardHost(std::string_view profileName);

}  // namespace sim
