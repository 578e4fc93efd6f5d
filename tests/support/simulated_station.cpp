#include "support/simulated_station.h"

#include "sim/host.h"
#include "sim/lumivane_controller.h"

namespace LumivaneGUI {

std::optional<SimulatedStation> makeSimulatedStation(std::string_view profile) {
  auto controller = sim::makeLumivaneController(profile);
  if (!controller) return std::nullopt;
  // The controller's modules hold its state, so the core keeps it alive.
  return SimulatedStation{std::make_shared<sim::Host>(controller->core), controller->core};
}

}  // namespace LumivaneGUI
