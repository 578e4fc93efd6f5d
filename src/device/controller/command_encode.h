#pragma once
// The two ways a one-word command reaches the controller: an output report
// (types T, R and U) and a vendor command payload (type S).

#include <array>
#include <cstdint>

namespace lv_device {

// The code as the firmware expects it: firmware 0x1321xxxx takes every code
// shifted by 225 (modulo 256).
std::uint8_t commandCodeAsSent(std::uint32_t firmwareId, std::uint8_t code);

// 8-byte command output report: id (0xF1 from firmware 0x1314 on, else 4), 0,
// code and value little-endian, 0xFF 0xFF.
std::array<std::uint8_t, 8> commandOutputReport(std::uint32_t firmwareId, std::uint8_t code,
                                                std::uint16_t value);

// 8-byte vendor command payload: code 16-bit, value widened to 32-bit, two zeros.
std::array<std::uint8_t, 8> vendorCommandPayload(std::uint8_t code, std::uint16_t value);

}  // namespace lv_device
