#pragma once
// Numbers written as text, read in one place for every file, setting and value
// the station takes: the C locale's digits and white space whatever the process
// locale, and a number that does not fit its type is an error, never a clamp.

#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace platform {

constexpr bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isHexDigit(char c) {
  return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// 0 to 15, or nothing for a character that is no hexadecimal digit.
constexpr std::optional<std::uint8_t> hexDigitValue(char c) {
  if (isDecimalDigit(c)) return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}
constexpr bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// `text` without white space at either end.
constexpr std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The number at the start of `text` in `base` (digits only, no prefix; a leading
// minus for a signed type), read up to the first character that does not belong
// to it. Nothing when no digit was read or the number does not fit T.
template <std::integral T>
std::optional<T> parseLeadingNumber(std::string_view text, int base = 10) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc{}) return std::nullopt;
  return value;
}

// The whole of `text` as a number in `base`; nothing when any character does not
// belong to it, when it is empty, or when the number does not fit T.
template <std::integral T>
std::optional<T> parseNumber(std::string_view text, int base = 10) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace platform
