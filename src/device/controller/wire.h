#pragma once
// Bounds-checked reads and writes of report fields. A read past the end gives 0
// (callers check lengths first where a short report matters); a write past the
// end is dropped.

#include <cstddef>
#include <cstdint>
#include <span>

namespace lv_device::wire {

inline std::uint8_t u8(std::span<const std::uint8_t> b, std::size_t at) {
  return at < b.size() ? b[at] : 0;
}
inline std::uint16_t u16le(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(u8(b, at) | (u8(b, at + 1) << 8));
}
inline std::uint16_t u16be(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>((u8(b, at) << 8) | u8(b, at + 1));
}
inline std::uint32_t u32le(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(u16le(b, at)) |
         (static_cast<std::uint32_t>(u16le(b, at + 2)) << 16);
}
inline void put8(std::span<std::uint8_t> b, std::size_t at, std::uint8_t v) {
  if (at < b.size()) b[at] = v;
}
inline void put16le(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  put8(b, at, static_cast<std::uint8_t>(v));
  put8(b, at + 1, static_cast<std::uint8_t>(v >> 8));
}
inline void put16be(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  put8(b, at, static_cast<std::uint8_t>(v >> 8));
  put8(b, at + 1, static_cast<std::uint8_t>(v));
}
inline void put32le(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  put16le(b, at, static_cast<std::uint16_t>(v));
  put16le(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace lv_device::wire
