#pragma once
// The HID host the station runs on, chosen by LUMIVANE_HID: unset or "hidraw"
// for real controllers, "sim" or "sim:PROFILE" for the simulated Lumivane
// controller of that profile (sim/lumivane_controller.h; "sim" is type S),
// "sim:none" for a simulated host with no controller plugged in.
// The station never falls back to the simulator by itself: a station must not
// pass a panel that is not there.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/hid/host.h"

namespace LumivaneGUI {

class HidHostSelectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The simulated controller's time on the wire for each report, from
// LUMIVANE_SIM_REPORT_MS: milliseconds, decimals allowed, 0 to 1000; none when
// unset. A real controller's wire is its own: the setting leaves it alone.
inline constexpr const char* kSimReportLatencyVariable = "LUMIVANE_SIM_REPORT_MS";
// Throws HidHostSelectionError naming the variable and the bad value.
platform::Duration reportLatencyFromSetting(std::string_view value);

// Throws HidHostSelectionError with a message naming the bad value.
std::unique_ptr<hid::Host> makeHostFromEnvironment();
// The same for given values (nullopt = the variable is unset).
std::unique_ptr<hid::Host> makeHostFromSetting(std::optional<std::string_view> value,
                                               std::optional<std::string_view> reportLatency = std::nullopt);

// Whether the process's HID host is the simulated one.
bool hostIsSimulated();

}  // namespace LumivaneGUI
