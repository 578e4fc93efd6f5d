#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "device/controller/controller_unit.h"

namespace lv_device {
namespace {

struct UnitCase {
  const char* what;
  ControllerUnit left;
  ControllerUnit back;
  bool same;
};

void PrintTo(const UnitCase& c, std::ostream* out) { *out << c.what; }

class UnitThatCameBack : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitThatCameBack, IsTheOneThatLeftOnlyWhenNothingBothSidesReadDiffers) {
  EXPECT_EQ(sameUnit(GetParam().left, GetParam().back), GetParam().same);
}

// Firmware ids 0x13302178 and 0x13302190 are one family (type S, digit 2);
// 0x13301178 is type T (digit 1).
INSTANTIATE_TEST_SUITE_P(
    Cases, UnitThatCameBack,
    ::testing::Values(
        UnitCase{"same port, all the same", {"usb1/1-2", 0xA10B02, 7, 0x13302178}, {"usb1/1-2", 0xA10B02, 7, 0x13302178}, true},
        UnitCase{"another port", {"usb1/1-2", 0xA10B02, 7, 0x13302178}, {"usb1/1-3", 0xA10B02, 7, 0x13302178}, false},
        // Another panel on the same cable: only the identity it must come
        // back with (the one it left with, or one just written) is the unit.
        UnitCase{"same port, another hardware id", {"usb1/1-2", 0xA10B02, 7, 0x13302178},
                 {"usb1/1-2", 0xBEEF01, 7, 0x13302178}, false},
        UnitCase{"same port, another serial", {"usb1/1-2", 0xA10B02, 7, 0x13302178},
                 {"usb1/1-2", 0xA10B02, 8, 0x13302178}, false},
        UnitCase{"same port, no identity read on its return", {"usb1/1-2", 0xA10B02, 7, 0x13302178},
                 {"usb1/1-2", 0, 0, 0x13302178}, true},
        UnitCase{"same port, a firmware update of the same family",
                 {"usb1/1-2", 0, 0, 0x13302178}, {"usb1/1-2", 0, 0, 0x13302190}, true},
        UnitCase{"same port, another family", {"usb1/1-2", 0, 0, 0x13302178}, {"usb1/1-2", 0, 0, 0x13301178}, false},
        UnitCase{"no port known, another serial", {"", 0xA10B02, 7, 0x13302178}, {"", 0xA10B02, 8, 0x13302178}, false},
        UnitCase{"no port known, another hardware id", {"", 0xA10B02, 7, 0}, {"", 0xA10B03, 7, 0}, false},
        UnitCase{"no port known, nothing read on one side", {"", 0xA10B02, 7, 0x13302178}, {"", 0, 0, 0}, true},
        UnitCase{"a port on one side only, the same serial", {"usb1/1-2", 0, 7, 0}, {"", 0, 7, 0}, true}),
    [](const auto& info) {
      std::string name;
      for (const char c : std::string(info.param.what))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
      return name;
    });

}  // namespace
}  // namespace lv_device
