#pragma once
// Bounds-checked little-endian field access for report buffers. A field that
// does not fit reads as 0 and is not written; callers size their reports first.

#include <cstddef>
#include <cstdint>
#include <span>

namespace UsbHid::wire {

inline std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

inline std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
  if (at + 4 > b.size()) return 0;
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline void put16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  if (at + 2 > b.size()) return;
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void put32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  if (at + 4 > b.size()) return;
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace UsbHid::wire
