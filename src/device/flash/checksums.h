#pragma once
// The two checksums of the controller's firmware: the 16-bit MISR over files
// and read-back data, and the 32-bit rotating checksum of the type S image
// header.

#include <cstdint>
#include <span>

namespace flash {

// One step of the 16-bit multiple-input signature register.
std::uint16_t MISR(std::uint16_t state, std::uint8_t byte);

// The MISR of a byte sequence, from state 0.
std::uint16_t misrOf(std::span<const std::uint8_t> bytes);

// The rotating checksum over the `length / 4` little-endian words of `bytes`
// (a trailing partial word does not count).
std::uint32_t CalChecksum(std::span<const std::uint8_t> bytes, std::size_t length);
inline std::uint32_t CalChecksum(std::span<const std::uint8_t> bytes) {
  return CalChecksum(bytes, bytes.size());
}

}  // namespace flash
