#pragma once
// The HID host the station runs on. LUMIVANE_HID=sim or sim:PROFILE gives the
// whole simulated Lumivane controller of that profile (identity, commands, frames,
// parameters, flash); any other value goes to the standard selection, which never
// falls back to the simulator. "sim:none" is the simulated bus with nothing plugged in.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/hid/host.h"

namespace sim {
class Controller;
}

namespace LumivaneGUI {

// Throws std::runtime_error naming the bad value.
std::shared_ptr<hid::Host> makeStationHost(std::optional<std::string_view> setting);

// The simulated host of one profile with its controller, which tests plug and unplug;
// nullopt for an unknown profile.
struct SimulatedStation {
  std::shared_ptr<hid::Host> host;
  std::shared_ptr<sim::Controller> controller;
};
std::optional<SimulatedStation> makeSimulatedStation(std::string_view profile);

}  // namespace LumivaneGUI
