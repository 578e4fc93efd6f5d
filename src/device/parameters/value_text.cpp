#include "device/parameters/value_text.h"

#include <charconv>
#include <system_error>

namespace parameters {
namespace {

bool isCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) {
  return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// std::from_chars does not look at the locale and reports overflow instead of
// clamping, which is what a value typed into a parameter needs.
std::optional<std::int32_t> readInt32(std::string_view digits, int base) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (error != std::errc{} || end == digits.data()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int32_t> copyconvert(std::string_view text) {
  if (text.size() > 2 && text.starts_with("0x")) {
    const std::string_view digits = text.substr(2);
    if (!isHexDigit(digits.front())) return std::nullopt;
    return readInt32(digits, 16);
  }

  std::size_t pos = 0;
  while (pos < text.size() && isCSpace(text[pos])) ++pos;
  std::string_view rest = text.substr(pos);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty() || !isDecimalDigit(rest.front())) return std::nullopt;
  if (!negative) return readInt32(rest, 10);
  // Read the sign with the digits so that the lowest 32-bit value still fits.
  return readInt32(std::string_view(rest.data() - 1, rest.size() + 1), 10);
}

}  // namespace parameters
