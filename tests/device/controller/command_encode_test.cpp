/*
 * Checks the bytes of a controller command without a device, for the output report and for the
 * vendor payload. The firmware identifier picks the first byte and decides whether the command
 * code is shifted, so the cases sit on both sides of the range limits.
 */
#include "device/controller/command_encode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace lv_device {
namespace {

using Bytes8 = std::array<std::uint8_t, 8>;

// In expected, byte 0 depends on the firmware, byte 2 is the code as sent and bytes 4 and 5 hold
// the value, low byte first.
struct CommandCase {
  std::uint32_t firmwareId;
  std::uint8_t code;
  std::uint16_t value;
  Bytes8 expected;
};

// Written out by hand from the controller's command report layout.
TEST(CommandEncode, OutputReportPerFirmwareRange) {
  // Inside 0x1321xxxx the code is sent with 225 added: 16 becomes 241 (0xF1), 5 becomes 230
  // (0xE6), and 0x9F gives 384, of which the low byte 0x80 remains.
  const CommandCase cases[] = {
      {0x13131000, 16, 1, {0x04, 0x00, 0x10, 0x00, 0x01, 0x00, 0xFF, 0xFF}},
      {0x13141000, 16, 1, {0xF1, 0x00, 0x10, 0x00, 0x01, 0x00, 0xFF, 0xFF}},
      {0x13211000, 16, 1, {0xF1, 0x00, 0xF1, 0x00, 0x01, 0x00, 0xFF, 0xFF}},
      {0x1321FFFF, 5, 0, {0xF1, 0x00, 0xE6, 0x00, 0x00, 0x00, 0xFF, 0xFF}},
      {0x13221000, 16, 1, {0xF1, 0x00, 0x10, 0x00, 0x01, 0x00, 0xFF, 0xFF}},
      {0x13211000, 0x9F, 5, {0xF1, 0x00, 0x80, 0x00, 0x05, 0x00, 0xFF, 0xFF}},
      {0x13131000, 9, 0x15EA, {0x04, 0x00, 0x09, 0x00, 0xEA, 0x15, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(commandOutputReport(c.firmwareId, c.code, c.value), c.expected)
        << std::hex << c.firmwareId << " code " << int(c.code);
  }
}

TEST(CommandEncode, VendorPayloadWidensTheValue) {
  EXPECT_EQ(vendorCommandPayload(9, 0x15EA), (Bytes8{0x09, 0x00, 0xEA, 0x15, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(vendorCommandPayload(0xA6, 1), (Bytes8{0xA6, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST(CommandEncode, ShiftOnlyInsideTheShiftedRange) {
  EXPECT_EQ(commandCodeAsSent(0x1320FFFF, 5), 5);
  EXPECT_EQ(commandCodeAsSent(0x13210000, 5), 230);
  EXPECT_EQ(commandCodeAsSent(0x13220000, 5), 5);
  EXPECT_EQ(commandCodeAsSent(0x13210000, 31), 0);  // wraps modulo 256
}

}  // namespace
}  // namespace lv_device
