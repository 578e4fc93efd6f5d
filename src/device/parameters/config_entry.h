#pragma once
// One named controller parameter as the controller's parameter block holds it.

#include <cstdint>
#include <string>

namespace parameters {

struct ConfigEntry {
  std::string name;         // key of the name index: exact, case-sensitive
  std::string description;
  std::int32_t uiType = 0;  // 0 hidden, 1 text, 2 slider, 3 check box
  // 0: one 16-bit firmware quantity; 1 or 2: two 8-bit register settings, upper
  // and lower byte, each held to the limits on its own.
  std::int32_t chip = 0;
  std::int32_t address = 0;
  std::int32_t value = 0;
  std::int32_t nbBytes = 0;
  std::int32_t lowLimit = 0;
  std::int32_t highLimit = 0;

  friend bool operator==(const ConfigEntry&, const ConfigEntry&) = default;
};

}  // namespace parameters
