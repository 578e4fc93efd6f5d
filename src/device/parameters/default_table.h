#pragma once
// The controller's parameter block as it stands before any configuration file or
// parameter image has been read.

#include <cstdint>
#include <span>
#include <string_view>

namespace parameters {

struct DefaultParameterRow {
  std::string_view name;
  std::string_view description;
  std::int32_t chip;
  std::int32_t address;
  std::int32_t value;
};

// Every default row is shown as text, two bytes long and takes 0..0xFFFF.
inline constexpr std::int32_t kDefaultUiType = 1;
inline constexpr std::int32_t kDefaultNbBytes = 2;
inline constexpr std::int32_t kDefaultLowLimit = 0;
inline constexpr std::int32_t kDefaultHighLimit = 0xFFFF;

// The rows in parameter-block order.
std::span<const DefaultParameterRow> defaultParameterTable();

}  // namespace parameters
