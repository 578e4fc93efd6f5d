/*
 * Checks how a 32-bit firmware identifier yields a type letter, a protocol version and a display
 * text. A table drives the two lookups, and a second test covers the text, with zero giving an
 * empty string and all ones still giving a readable one.
 */
#include "device/controller/identity_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace lv_device {
namespace {

struct LetterCase {
  std::uint32_t id;
  const char* letter;
  std::uint8_t protocol;
};

TEST(IdentityRules, TypeLetterAndProtocolFollowTheIdentifierDigits) {
  const LetterCase cases[] = {
      {0x13302178, "S", 1}, {0x13308178, "S", 1}, {0x13301178, "T", 1}, {0x13303178, "U", 1},
      {0x13300178, "X", 1}, {0x13304178, "X", 1}, {0x13309178, "X", 1}, {0x1330F178, "X", 1},
      {0xFFFF2178, "R", 1}, {0xFFFF1000, "R", 1}, {0x25012345, "S", 2}, {0x23011001, "T", 2},
      {0x24012345, "S", 1}, {0x33012345, "S", 1}, {0x13212000, "S", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(typeLetterOf(c.id), c.letter) << std::hex << c.id;
    EXPECT_EQ(protocolVersionOf(c.id), c.protocol) << std::hex << c.id;
  }
}

TEST(IdentityRules, FirmwareTextShowsLetterVersionAndRevision) {
  EXPECT_EQ(firmwareIdText(0, false), "");
  EXPECT_EQ(firmwareIdText(0, true), "");
  // The version comes from the top four digits, 1, 3 and 30, and the low twelve bits 0xFFE print
  // in decimal as 4094. With true the letter is I, where 0x13302178 with false gives S.
  EXPECT_EQ(firmwareIdText(0x13302FFE, true), "I1.3.30 (r4094)");
  EXPECT_EQ(firmwareIdText(0x13302178, false), "S1.3.30 (r376)");
  EXPECT_EQ(firmwareIdText(0x13221066, false), "T1.3.22 (r102)");
  EXPECT_EQ(firmwareIdText(0x2501A000, false), "X2.5.01 (r0)");
  // A refused identifier still reads as text; the letter comes from digit 5 only.
  EXPECT_EQ(firmwareIdText(0xFFFFFFFF, false), "XF.F.FF (r4095)");
}

}  // namespace
}  // namespace lv_device
