#pragma once
// The one start-up report about the station's keys file: what it lacks, why it was
// refused, or how it should be kept. The station goes on without what is missing;
// whatever needs a missing key fails where it is needed.

#include <optional>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace LumivaneGUI {

inline constexpr std::string_view kKeysGoOnText =
    "The station goes on without them: whatever needs them fails until keys.ini is mended "
    "and the station started again.";

struct KeysReport {
  std::string text;
  std::string caption;
};

// nullopt when the keys file was read whole and is kept as it should be.
std::optional<KeysReport> keysStartupReport(const platform::Keys& keys);

}  // namespace LumivaneGUI
