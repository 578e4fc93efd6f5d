#include "ui/core/hid_host_selection.h"

#include <cstdlib>

#include "platform/hid/hidraw_host.h"
#include "sim/host.h"
#include "sim/standard_controller.h"

namespace LumivaneGUI {

std::unique_ptr<hid::Host> makeHostFromSetting(std::optional<std::string_view> value) {
  if (!value || value->empty() || *value == "hidraw") return hid::makeHidrawHost();
  std::string_view profile;
  if (*value == "sim") {
    profile = "";
  } else if (value->starts_with("sim:")) {
    profile = value->substr(4);
    if (profile.empty()) {
      throw HidHostSelectionError("LUMIVANE_HID=sim: names no profile; use sim or sim:S");
    }
  } else {
    throw HidHostSelectionError("LUMIVANE_HID=" + std::string(*value) +
                                " is not known; use hidraw, sim or sim:PROFILE");
  }
  // A simulated host with no controller plugged in.
  if (profile == "none") return std::make_unique<sim::Host>();
  auto host = sim::makeStandardHost(profile);
  if (!host) {
    throw HidHostSelectionError("LUMIVANE_HID=" + std::string(*value) +
                                ": no simulated controller profile '" + std::string(profile) +
                                "' (S, Sgen, Scol, S8, S270, S2, T, T1313, T1321, U, R, X, recovery, "
                                "refused, sleeping, none)");
  }
  return host;
}

bool hostIsSimulated() { return dynamic_cast<const sim::Host*>(&hid::host()) != nullptr; }

std::unique_ptr<hid::Host> makeHostFromEnvironment() {
  const char* value = std::getenv("LUMIVANE_HID");
  return makeHostFromSetting(value ? std::optional<std::string_view>(value) : std::nullopt);
}

}  // namespace LumivaneGUI
