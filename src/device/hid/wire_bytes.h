#pragma once
// Bounds-checked field access for report buffers, little-endian unless the name
// says big-endian. A field that does not fit whole is an error the caller sees:
// a read gives nothing and a write writes nothing and says so, so that a short
// report can never pass for one whose fields read 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace UsbHid::wire {

// Whether `width` bytes from `at` lie inside a buffer of `size` bytes.
constexpr bool fits(std::size_t size, std::size_t at, std::size_t width) {
  return at <= size && width <= size - at;
}

[[nodiscard]] inline std::optional<std::uint8_t> get8(std::span<const std::uint8_t> b,
                                                       std::size_t at) {
  if (!fits(b.size(), at, 1)) return std::nullopt;
  return b[at];
}

[[nodiscard]] inline std::optional<std::uint16_t> get16(std::span<const std::uint8_t> b,
                                                        std::size_t at) {
  if (!fits(b.size(), at, 2)) return std::nullopt;
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

[[nodiscard]] inline std::optional<std::uint16_t> get16be(std::span<const std::uint8_t> b,
                                                          std::size_t at) {
  if (!fits(b.size(), at, 2)) return std::nullopt;
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

[[nodiscard]] inline std::optional<std::uint32_t> get32(std::span<const std::uint8_t> b,
                                                        std::size_t at) {
  if (!fits(b.size(), at, 4)) return std::nullopt;
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

[[nodiscard]] inline bool put8(std::span<std::uint8_t> b, std::size_t at, std::uint8_t v) {
  if (!fits(b.size(), at, 1)) return false;
  b[at] = v;
  return true;
}

[[nodiscard]] inline bool put16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  if (!fits(b.size(), at, 2)) return false;
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
  return true;
}

[[nodiscard]] inline bool put16be(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  if (!fits(b.size(), at, 2)) return false;
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
  return true;
}

[[nodiscard]] inline bool put32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  if (!fits(b.size(), at, 4)) return false;
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  return true;
}

// Writes at a fixed offset of a fixed-size report: a field that does not fit
// is refused when the station is built, so these cannot fail when it runs.
template <std::size_t At, std::size_t N>
void put8(std::array<std::uint8_t, N>& b, std::uint8_t v) {
  static_assert(fits(N, At, 1), "field past the end of the report");
  b[At] = v;
}
template <std::size_t At, std::size_t N>
void put16(std::array<std::uint8_t, N>& b, std::uint16_t v) {
  static_assert(fits(N, At, 2), "field past the end of the report");
  static_cast<void>(put16(std::span<std::uint8_t>(b), At, v));
}
template <std::size_t At, std::size_t N>
void put16be(std::array<std::uint8_t, N>& b, std::uint16_t v) {
  static_assert(fits(N, At, 2), "field past the end of the report");
  static_cast<void>(put16be(std::span<std::uint8_t>(b), At, v));
}
template <std::size_t At, std::size_t N>
void put32(std::array<std::uint8_t, N>& b, std::uint32_t v) {
  static_assert(fits(N, At, 4), "field past the end of the report");
  static_cast<void>(put32(std::span<std::uint8_t>(b), At, v));
}

}  // namespace UsbHid::wire
