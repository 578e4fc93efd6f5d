#pragma once
// The controller's report ids, command codes and layout offsets as the station
// and the simulated controller both speak them. Declared once here so that the
// two sides cannot drift apart.

#include <array>
#include <cstdint>

namespace lv_device::protocol {

// Identification feature reports of the touch interface.
inline constexpr std::uint8_t kReportIdent44 = 0x44;
inline constexpr std::uint8_t kReportFirmware = 0xF2;
inline constexpr std::uint8_t kReportLongIdent = 4;
inline constexpr std::uint8_t kReportFirmwareAlt = 7;
inline constexpr std::uint16_t kLongIdentFeatureLength = 270;
inline constexpr std::uint16_t kMinIdentFeatureLength = 21;

// Long layout (feature report 4 at feature length 270).
inline constexpr std::size_t kLongContacts = 1;
inline constexpr std::size_t kLongSerial = 258;
inline constexpr std::size_t kLongHardware = 262;
inline constexpr std::size_t kLongFirmware = 266;

// Short layout (reports 0xF2 and 7).
inline constexpr std::size_t kIdFirmware = 1;
inline constexpr std::size_t kIdHardware = 5;
inline constexpr std::size_t kIdSerial = 9;
inline constexpr std::size_t kIdTouchPerReport = 13;
inline constexpr std::size_t kIdBytesTouch = 14;
inline constexpr std::size_t kIdRevisionCheck = 15;  // NOT of the revision, type S
inline constexpr std::size_t kIdRevisionId = 17;
inline constexpr std::size_t kIdBuildNo = 19;
inline constexpr std::size_t kIdSvnOld = 16;  // top byte below 0x23
inline constexpr std::size_t kIdSvnNew = 15;  // top byte 0x23 or more
inline constexpr std::size_t kReport7Firmware = 8;

// Indexed strings of the touch interface.
inline constexpr std::uint8_t kStringPlatform = 128;
inline constexpr std::uint8_t kString129 = 129;
inline constexpr std::uint8_t kString130 = 130;
inline constexpr std::size_t kIndexedStringLength = 56;

// Platforms that identification refuses.
inline constexpr std::uint16_t MV480P = 0x4203;
inline constexpr std::uint16_t MV370K = 0x4103;
inline constexpr std::uint16_t MV364P = 0x2502;
inline constexpr std::array<std::uint16_t, 3> kRefusedPlatforms{MV480P, MV370K, MV364P};
// Platform identifier place in the serial flash.
inline constexpr std::uint32_t kPlatformFlashFirst = 24;
inline constexpr std::uint32_t kPlatformFlashLast = 31;

// Firmware identifier values.
inline constexpr std::uint32_t kRefusedFirmwareId = 0xFFFFFFFFU;
inline constexpr std::uint32_t kRecoveryFirmwareId = 0x13302FFEU;
inline constexpr std::uint16_t kRecoveryVid = 0xFFFF;
inline constexpr std::uint16_t kRecoveryPid = 1;

// Status and command reports.
inline constexpr std::uint8_t kReportStatus = 0xF0;
inline constexpr std::uint8_t kReportCommandNew = 0xF1;  // firmware id >> 16 >= 0x1314
inline constexpr std::uint8_t kReportCommandOld = 4;
inline constexpr std::uint8_t kReportWake = 0xF3;
inline constexpr std::uint32_t kCommandReportF1From = 0x1314;
inline constexpr std::uint32_t kCommandShiftFrom = 0x13210000U;
inline constexpr std::uint32_t kCommandShiftTo = 0x13220000U;
inline constexpr std::uint8_t kCommandShift = 225;
inline constexpr std::size_t kCommandReportLength = 8;

// Command codes.
inline constexpr std::uint8_t kCmdStartTouch = 0;
inline constexpr std::uint8_t kCmdStopTouch = 1;
inline constexpr std::uint8_t kCmdCalibrate = 2;
inline constexpr std::uint8_t kCmdDebugStream = 5;
inline constexpr std::uint8_t kCmdFlashMode = 6;
inline constexpr std::uint8_t kCmdSoftReset = 9;
inline constexpr std::uint16_t kSoftResetValue = 0x15EA;
inline constexpr std::uint8_t kCmdImageSource = 16;
inline constexpr std::uint8_t kCmdStatusRequest = 0x9F;
inline constexpr std::uint8_t kStatusSelector = 5;
inline constexpr std::uint8_t kCmdParameterMode = 0xA6;

// Protocol-2 bulk read reports: id and length (report id included).
struct BulkReport {
  std::uint8_t id;
  std::uint16_t length;
  std::uint32_t maxPending;  // chosen while the pending count is at most this
};
inline constexpr std::array<BulkReport, 6> kBulkReports{{{0xC0, 4, 1},
                                                          {0xC2, 16, 13},
                                                          {0xC4, 63, 60},
                                                          {0xC5, 127, 124},
                                                          {0xC6, 255, 252},
                                                          {0xC8, 1023, 0xFFFFFFFFU}}};
inline constexpr std::size_t kBulkHeader = 3;  // id, pending count big-endian
inline constexpr std::uint8_t kFrameMarker = 4;
// Frame request of protocol 2 (feature report 0xC2).
inline constexpr std::array<std::uint8_t, 5> kFrameRequest{0xC2, 0x01, 0x9F, 0x00, 0x04};

// Feature-report transport codes used here.
inline constexpr std::uint8_t kTransportFrameRead = 0x64;
inline constexpr std::uint8_t kTransportVendorCommand = 0x84;
inline constexpr std::size_t kVendorCommandLength = 8;

// Serial-flash access codes of this station's controllers: three-byte vendor
// command payloads, chosen clear of every operation code the station sends.
inline constexpr std::array<std::uint8_t, 3> kFlashUnlockCode{0xE0, 0x4C, 0x55};
inline constexpr std::array<std::uint8_t, 3> kFlashLockCode{0xE1, 0x4C, 0x4B};

// The library check on the touch interface: the challenge goes out in a
// write-chunk report, the answer is asked for with a request report and read
// from a read-chunk report. The request rewrites only the head of the buffer
// that carried the challenge.
inline constexpr std::uint8_t kLibraryChallengeCommand = 0xA7;
inline constexpr std::uint8_t kLibraryAnswerCommand = 0xA0;
inline constexpr std::size_t kLibraryReportLength = 64;
inline constexpr std::size_t kLibraryLengthByte = 2;
inline constexpr std::size_t kLibraryData = 8;  // the challenge, and the answer
inline constexpr std::size_t kLibraryRequestHead = 12;

// Frame limits (nodes) and the frame buffer's trailing room (bytes).
inline constexpr std::uint32_t kMinFrameNodes = 64;
inline constexpr std::uint32_t kMaxFrameNodes = 10240;
inline constexpr std::uint32_t kStreamFullNodes = 3072;
inline constexpr std::uint32_t kRawDataExtra = 520;
inline constexpr std::uint16_t kDefaultFrameWidth = 48;
inline constexpr std::uint16_t kDefaultFrameHeight = 32;
inline constexpr std::uint32_t kWindowParamsFrom = 0x13221066U;

// Touch report lengths of the fixed forms.
inline constexpr std::uint16_t kTouchReport62 = 62;
inline constexpr std::uint16_t kTouchReport82 = 82;
inline constexpr std::uint8_t kGenericTouchReportId = 1;

}  // namespace lv_device::protocol
