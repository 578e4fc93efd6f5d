// The shipped udev rule: every controller identity it names reaches the
// operator both through the group and through the seat, on the hidraw nodes
// and on the USB device node.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "support/file_text.h"

namespace {

TEST(UdevRule, EachIdentityHasItsHidrawAndUsbLineWithGroupAndSeatAccess) {
  const std::string text =
      testsupport::readText(std::string(LV_SOURCE_DIR) + "/data/udev/70-lumivane.rules");
  ASSERT_FALSE(text.empty());
  const std::regex vendor(R"re(ATTRS?\{idVendor\}=="([0-9a-f]{4})")re");
  const std::regex product(R"re(ATTRS?\{idProduct\}=="([0-9a-f]{4})")re");
  std::map<std::string, int> hidraw, usb;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    SCOPED_TRACE(line);
    EXPECT_NE(line.find(R"(MODE="0660")"), std::string::npos);
    EXPECT_NE(line.find(R"(GROUP="plugdev")"), std::string::npos);
    EXPECT_NE(line.find(R"(TAG+="uaccess")"), std::string::npos);
    std::smatch v, p;
    ASSERT_TRUE(std::regex_search(line, v, vendor));
    const std::string id = v[1].str() + (std::regex_search(line, p, product) ? ":" + p[1].str() : "");
    if (line.starts_with(R"(SUBSYSTEM=="hidraw")")) {
      ++hidraw[id];
    } else {
      EXPECT_NE(line.find(R"(SUBSYSTEM=="usb", ENV{DEVTYPE}=="usb_device")"), std::string::npos);
      ++usb[id];
    }
  }
  EXPECT_EQ(hidraw, (std::map<std::string, int>{{"29bd", 1}, {"ffff:0001", 1}}));
  EXPECT_EQ(usb, hidraw);
}

}  // namespace
