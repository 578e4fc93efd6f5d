#pragma once
// The type S controller's register window onto its serial flash, the serial
// flash instructions the station sends through it and the controller's own
// flash operation codes. Shared by the station and the simulated controller.

#include <cstdint>

namespace flash::spi {

// ---- Registers (32 bits, little-endian) ----
inline constexpr std::uint32_t kRegFlashAccess = 0x9006800C;
inline constexpr std::uint32_t kFlashAccessBits = (1U << 5) | (1U << 6) | (1U << 8);
inline constexpr std::uint32_t kResetRequestBit = 1U << 12;
inline constexpr std::uint32_t kRegReset = 0x90080100;
inline constexpr std::uint32_t kResetBit = 1U << 3;  // cleared: the controller resets
inline constexpr std::uint32_t kRegSpiControl = 0x90040000;
inline constexpr std::uint32_t kSpiRun = 1U << 31;
inline constexpr std::uint32_t kRegSpiTransmit = 0x90040008;  // 1-byte writes queue a byte
inline constexpr std::uint32_t kRegSpiReceive = 0x90040010;   // 1-byte reads take a byte
inline constexpr std::uint32_t kRegSpiStatus = 0x90040014;
inline constexpr std::uint32_t kSpiRoom = 1U << 1;
inline constexpr std::uint32_t kSpiReceived = 1U << 2;
inline constexpr std::uint32_t kSpiBusy = 1U << 4;
// The register window moves at most this many bytes per exchange.
inline constexpr std::uint32_t kWindowBytes = 56;

// ---- Serial-flash instructions ----
inline constexpr std::uint8_t kWriteEnable = 0x06;
inline constexpr std::uint8_t kWriteDisable = 0x04;
inline constexpr std::uint8_t kReadStatus = 0x05;
inline constexpr std::uint8_t kWriteStatus = 0x01;
inline constexpr std::uint8_t kSectorErase = 0x20;
inline constexpr std::uint8_t kDummy = 0xFF;
// Status register.
inline constexpr std::uint8_t kStatusBusy = 1U << 0;
inline constexpr std::uint8_t kStatusWriteEnabled = 1U << 1;
inline constexpr std::uint8_t kProtectOn = 0x8C;   // OR: block protection and its lock bit
inline constexpr std::uint8_t kProtectOff = 0xF3;  // AND: block protection cleared
inline constexpr std::uint8_t kProtectionBits = 0x0C;

// ---- The controller's own flash operations (vendor command payload byte 0) ----
inline constexpr std::uint8_t kEraseSector = 0x1A;  // 4 KB at the address that follows
inline constexpr std::uint8_t kEraseBlock = 0x1B;   // 64 KB at the address that follows
inline constexpr std::uint16_t kEraseCommandBytes = 8;

// ---- Parameter flash operations (vendor command payload byte 0) ----
inline constexpr std::uint8_t kParameterFlashLoad = 0x88;
inline constexpr std::uint8_t kParameterFlashWrite = 0x89;
inline constexpr std::uint8_t kParameterFlashErase = 0x85;
inline constexpr std::uint16_t kParameterFlashCommandBytes = 8;

}  // namespace flash::spi
