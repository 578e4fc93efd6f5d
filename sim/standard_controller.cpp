#include "sim/standard_controller.h"

#include <array>

namespace sim {
namespace {

// The controller's functions, each in its own module file. A new module adds
// its installer here.
constexpr std::array<ModuleInstaller, 0> kModules{};

}  // namespace

std::shared_ptr<Controller> makeStandardController(const Profile& profile) {
  auto controller = std::make_shared<Controller>(profile);
  for (ModuleInstaller install : kModules) install(*controller, profile);
  return controller;
}

std::unique_ptr<Host> makeStandardHost(std::string_view profileName) {
  const auto profile = profileByName(profileName);
  if (!profile) return nullptr;
  return std::make_unique<Host>(makeStandardController(*profile));
}

}  // namespace sim
