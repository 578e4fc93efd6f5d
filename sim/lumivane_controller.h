#pragma once
// A whole simulated Lumivane controller: the HID core with the identity,
// command, status, frame, parameter and (type S) serial-flash functions
// installed, by profile name.
//
// Profiles: "S" (type S, protocol 1, 62-byte touch reports), "Sgen" (type S,
// generic touch form), "Scol" (type S, a touch interface of two top-level
// collections), "S8" (type S, family 8), "S270" (long identification
// layout), "S2" (type S, protocol 2), "T", "T1313", "T1321", "U", "R", "X",
// "recovery" (boot loader identity), "refused" (refused platform), "sleeping"
// (answers nothing until woken), "Sgone" (type S that leaves the bus for good
// once the station lets it go, as a controller an external image update left
// dead looks to the station), "Sswap" (type S whose panel is swapped on its
// port while it restarts: another hardware id and serial number come back),
// "Sboot" (type S that comes back from a restart in its boot loader).

#include <memory>
#include <optional>
#include <string_view>

#include "sim/controller.h"
#include "sim/lumivane_state.h"
#include "sim/flash_module.h"
#include "sim/library_check.h"
#include "sim/parameter_store.h"
#include "sim/profile.h"
#include "sim/restart.h"

namespace sim {

struct LumivaneProfile {
  Profile usb;
  Identity identity;
  bool sleeping = false;
  bool leavesWhenReleased = false;
  std::optional<RestartKnobs> restart;  // type S
};

std::optional<LumivaneProfile> lumivaneProfile(std::string_view name);

struct LumivaneController {
  std::shared_ptr<Controller> core;
  std::shared_ptr<LumivaneState> state;
  std::shared_ptr<FlashSide> flash;  // type S only
  std::shared_ptr<ParameterStore> parameters;
  std::shared_ptr<LibrarySide> library;
};

// Installs the controller functions of the profile of that name on a core
// (the form the standard simulated controller takes its modules in).
void installLumivaneFunctions(const std::shared_ptr<Controller>& controller, const Profile& profile);

LumivaneController makeLumivaneController(const LumivaneProfile& profile);
// nullopt for an unknown profile name.
std::optional<LumivaneController> makeLumivaneController(std::string_view name);

}  // namespace sim
