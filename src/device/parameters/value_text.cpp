#include "device/parameters/value_text.h"

#include "platform/number_text.h"

namespace parameters {

std::optional<std::int32_t> copyconvert(std::string_view text) {
  using platform::isDecimalDigit;
  if (text.size() > 2 && text.starts_with("0x")) {
    const std::string_view digits = text.substr(2);
    if (!platform::isHexDigit(digits.front())) return std::nullopt;
    return platform::parseLeadingNumber<std::int32_t>(digits, 16);
  }

  std::size_t pos = 0;
  while (pos < text.size() && platform::isBlank(text[pos])) ++pos;
  std::string_view rest = text.substr(pos);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty() || !isDecimalDigit(rest.front())) return std::nullopt;
  if (!negative) return platform::parseLeadingNumber<std::int32_t>(rest);
  // Read the sign with the digits so that the lowest 32-bit value still fits.
  return platform::parseLeadingNumber<std::int32_t>(std::string_view(rest.data() - 1, rest.size() + 1));
}

}  // namespace parameters
