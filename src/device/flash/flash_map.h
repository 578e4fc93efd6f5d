#pragma once
// The serial flash of a type S controller and the type S firmware image, as
// the station and the simulated controller both know them.

#include <array>
#include <cstdint>

namespace flash::layout {

// ---- Serial-flash map ----
inline constexpr std::uint32_t kSerialFlashBytes = 0x100000;  // 1 MiB
inline constexpr std::uint32_t kSectorBytes = 0x1000;         // 4 KB erase unit
inline constexpr std::uint32_t kBlockBytes = 0x10000;         // 64 KB erase unit
inline constexpr std::uint32_t kPageBytes = 256;              // program unit
inline constexpr std::uint32_t kBootArea = 0x0;
inline constexpr std::array<std::uint8_t, 4> kBootMarker{0x5D, 0x1C, 0x9B, 0x7A};
inline constexpr std::uint32_t kPlatformIdOffset = 24;  // two bytes
inline constexpr std::uint32_t kFirmwareBlockStart = 0x1000;
inline constexpr std::uint32_t kFirmwareBlockBytes = 0x24000;
inline constexpr std::uint32_t kRecoveryImageStart = 0x25000;

// ---- Type S image: header, then the firmware padded to whole blocks ----
inline constexpr std::array<std::uint8_t, 4> kImageMagic{0xF5, 0x68, 0xE3, 0xA9};
inline constexpr std::uint32_t kImageHeaderBytes = 32;
inline constexpr std::uint32_t kImageBlockBytes = 28;
inline constexpr std::uint32_t kHeaderBlockCount = 4;  // 32-bit little-endian
inline constexpr std::uint32_t kHeaderChecksum = 8;    // 32-bit little-endian
inline constexpr std::uint8_t kHeaderFiller = 0xFF;
// A recovery header that claims more than this is not believed.
inline constexpr std::uint32_t kMaxRecoveryBytes = 0xFF000;

// ---- BIN file trailer ----
inline constexpr std::array<std::uint8_t, 4> kTrailerMagic{0x10, 0x56, 0x19, 0x26};
inline constexpr std::uint32_t kTrailerBytes = 6;       // count, target, magic
inline constexpr std::uint32_t kSectionEntryBytes = 9;  // last, first, type

}  // namespace flash::layout
