#pragma once
// The controller's HID protocol constants and report layouts that the station
// and the simulated controller share. Each layout is a table of offsets; the
// bytes are read and written through the bounds-checked helpers of
// wire_bytes.h, never through packed structs.

#include <cstddef>
#include <cstdint>

namespace UsbHid::protocol {

// Interfaces of the controller.
inline constexpr int kTouchInterface = 0;
inline constexpr int kVendorInterface = 1;
inline constexpr int kInterfaceCount = 2;

// The hardware id marks the interface rules look for (lower case).
inline constexpr const char* kMarkCollection1 = "col01";
inline constexpr const char* kMarkCollection2 = "col02";
inline constexpr const char* kMarkRevision1530 = "rev_1530";
inline constexpr const char* kMarkInterface0 = "mi_00";
inline constexpr const char* kMarkInterface1 = "mi_01";

// Every blocking read or write of a report gives up after this long.
inline constexpr int kIoLimitMs = 200;
// Closing waits this long on each handle for cancelled I/O.
inline constexpr int kCloseWaitMs = 100;
// The search gives up after this many refused interfaces.
inline constexpr int kMaxSkippedInterfaces = 10000;

// Feature-report transport on the touch interface.
inline constexpr std::uint8_t kRequestReportId = 6;    // EP0_CMDDATA
inline constexpr std::uint8_t kReadChunkReportId = 7;  // EP0_SENDDATA, read
inline constexpr std::uint8_t kWriteChunkReportId = 8; // EP0_SENDDATA, write
inline constexpr std::size_t kRequestReportLength = 8;
inline constexpr std::size_t kChunkReportLength = 64;
inline constexpr std::size_t kChunkDataBytes = 56;

// Request report layout.
inline constexpr std::size_t kRequestCode = 1;
inline constexpr std::size_t kRequestCount16 = 2;  // codes 0x62/0x63: byte count
inline constexpr std::size_t kRequestWord32 = 4;   // 0x62/0x63: address; others: count

// Read-chunk report layout.
inline constexpr std::size_t kReadChunkSum16 = 4;
inline constexpr std::size_t kChunkData = 8;

// Write-chunk report layout.
inline constexpr std::size_t kWriteCode = 1;
inline constexpr std::size_t kWriteField16 = 2;  // 0x81: chunk index; 0x82/0x83: byte count
inline constexpr std::size_t kWriteField32 = 4;  // 0x81: total bytes; 0x82/0x83: address

// Vendor command layout: payload from byte 2.
inline constexpr std::size_t kVendorPayload = 2;
inline constexpr std::size_t kVendorPayloadMax = 62;
inline constexpr std::size_t kVendorPayloadMaxChecked = 6;

enum class TransportCode : std::uint8_t {
  ReadImage = 0x61,      // parameter image
  ReadRegisters = 0x62,  // registers, random-access parameter groups
  ReadFlash = 0x63,      // serial flash
  ReadFrame = 0x64,      // raw frame
  Read65 = 0x65,         // no user in the station; at most 62 bytes
  Read66 = 0x66,         // no user in the station
  WriteImage = 0x81,     // parameter image, by chunk index
  WriteRegisters = 0x82, // registers, by address
  WriteFlash = 0x83,     // serial flash, by address
  VendorCommand = 0x84,
};

inline constexpr std::uint8_t code(TransportCode c) { return static_cast<std::uint8_t>(c); }
inline constexpr bool isReadCode(std::uint8_t c) { return c >= 0x61 && c <= 0x66; }
// The read codes whose request carries an address (and the count in bytes 2-3).
inline constexpr bool isAddressedRead(std::uint8_t c) { return c == 0x62 || c == 0x63; }
inline constexpr std::size_t kRead65Max = 62;

// Wake-up probe (also the random-access report on the second touch handle).
inline constexpr std::uint8_t kWakeProbeReportId = 0xF3;
inline constexpr std::uint8_t kWakeProbeCommand = 4;

// HID indexed strings the controller answers.
inline constexpr std::uint8_t kIndexedString128 = 128;
inline constexpr std::uint8_t kIndexedString129 = 129;
inline constexpr std::uint8_t kIndexedString130 = 130;

// The 16-bit sum of a chunk's data bytes.
template <typename Bytes>
std::uint16_t chunkSum(const Bytes& data) {
  std::uint32_t sum = 0;
  for (auto b : data) sum += static_cast<std::uint8_t>(b);
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

}  // namespace UsbHid::protocol
