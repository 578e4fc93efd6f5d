#pragma once
// A simulated station for tests that plug and unplug the controller themselves:
// the simulated host of one Lumivane profile together with its controller.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/hid/host.h"

namespace sim {
class Controller;
}

namespace LumivaneGUI {

struct SimulatedStation {
  std::shared_ptr<hid::Host> host;
  std::shared_ptr<sim::Controller> controller;
};
// nullopt for an unknown profile.
std::optional<SimulatedStation> makeSimulatedStation(std::string_view profile);

}  // namespace LumivaneGUI
