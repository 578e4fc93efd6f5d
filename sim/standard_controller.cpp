#include "sim/standard_controller.h"

#include <array>

#include "sim/lumivane_controller.h"

namespace sim {
namespace {

// The controller's functions, each in its own module file. A new module adds
// its installer here.
constexpr std::array<ModuleInstaller, 1> kModules{installLumivaneFunctions};

}  // namespace

std::shared_ptr<Controller> makeStandardController(const Profile& profile) {
  auto controller = std::make_shared<Controller>(profile);
  for (ModuleInstaller install : kModules) install(controller, profile);
  return controller;
}

// The Lumivane profiles (S, Sgen, Scol, S8, S270, S2, T, T1313, T1321, U, R, X,
// recovery, refused, sleeping, Sgone) name the USB side; the modules find the
// firmware side by the same name.
std::unique_ptr<Host> makeStandardHost(std::string_view profileName) {
  const auto profile = lumivaneProfile(profileName);
  if (!profile) return nullptr;
  return std::make_unique<Host>(makeStandardController(profile->usb));
}

}  // namespace sim
