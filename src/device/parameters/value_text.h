#pragma once
// Reading a parameter value typed or stored as text.

#include <cstdint>
#include <optional>
#include <string_view>

namespace parameters {

// "0x" (lower-case x) followed by hexadecimal digits, or a decimal number with
// optional leading white space and sign; reading stops at the first character
// that does not belong to the number. Empty when no digit was read or the number
// does not fit a signed 32-bit value. Independent of the process locale.
std::optional<std::int32_t> copyconvert(std::string_view text);

}  // namespace parameters
