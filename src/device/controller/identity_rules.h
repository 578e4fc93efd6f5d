#pragma once
// What a firmware identifier says about the controller: its type letter,
// protocol version and the text the station shows for it.

#include <cstdint>
#include <string>

namespace lv_device {

// Bits 12-15 of the identifier.
constexpr std::uint32_t familyDigit(std::uint32_t firmwareId) { return (firmwareId >> 12) & 0xF; }
// Bits 0-11 of the identifier.
constexpr std::uint32_t revisionOf(std::uint32_t firmwareId) { return firmwareId & 0xFFF; }
// The top byte, which is also the algorithm version.
constexpr std::uint8_t algorithmVersionOf(std::uint32_t firmwareId) {
  return static_cast<std::uint8_t>(firmwareId >> 24);
}

// "R" when the upper four hexadecimal digits are FFFF, otherwise by the fifth:
// 1 "T", 2 or 8 "S", 3 "U", anything else "X".
std::string typeLetterOf(std::uint32_t firmwareId);
// 2 for algorithm versions 0x23 and 0x25 (which also fetch frames by request), else 1.
std::uint8_t protocolVersionOf(std::uint32_t firmwareId);
// Empty for 0; otherwise letter (or "I" in recovery mode), d.d.dd and " (r<rev>)".
std::string firmwareIdText(std::uint32_t firmwareId, bool ispMode);

}  // namespace lv_device
