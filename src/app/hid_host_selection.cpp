#include "app/hid_host_selection.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include "platform/hid/hidraw_host.h"
#include "sim/host.h"
#include "sim/standard_controller.h"

namespace LumivaneGUI {

namespace {

constexpr double kLongestReportLatencyMs = 1000;

}  // namespace

platform::Duration reportLatencyFromSetting(std::string_view value) {
  double ms = -1;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, ms, std::chars_format::fixed);
  if (value.empty() || error != std::errc{} || stop != end || !(ms >= 0 && ms <= kLongestReportLatencyMs)) {
    throw HidHostSelectionError(std::string(kSimReportLatencyVariable) + "=" + std::string(value) +
                                " is not a time per report; give milliseconds from 0 to 1000, such as 1 or 0.5");
  }
  return std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double, std::milli>(ms));
}

std::unique_ptr<hid::Host> makeHostFromSetting(std::optional<std::string_view> value,
                                               std::optional<std::string_view> reportLatency) {
  if (!value || value->empty() || *value == "hidraw") return hid::makeHidrawHost();
  // Read first, so that a bad value stops the station before anything is opened.
  const platform::Duration latency = reportLatency ? reportLatencyFromSetting(*reportLatency) : platform::Duration{0};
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
                                "refused, sleeping, Sgone, Sswap, Sboot, none)");
  }
  for (const auto& controller : host->controllers()) controller->setLatency(latency);
  return host;
}

bool hostIsSimulated() { return hid::host().simulated(); }

std::unique_ptr<hid::Host> makeHostFromEnvironment() {
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string_view>(value) : std::nullopt;
  };
  return makeHostFromSetting(variable("LUMIVANE_HID"), variable(kSimReportLatencyVariable));
}

}  // namespace LumivaneGUI
