// The shipped udev rule: every controller identity it names reaches the
// operator both through the group and through the seat, on the hidraw nodes
// and on the USB device node.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "support/file_text.h"

namespace {

// The four hexadecimal digits of `key`=="xxxx" in a rule line; empty when absent.
std::string attribute(std::string_view line, std::string_view key) {
  const std::string mark = std::string(key) + "}==\"";
  const auto at = line.find(mark);
  if (at == std::string_view::npos) return {};
  return std::string(line.substr(at + mark.size(), 4));
}

TEST(UdevRule, EachIdentityHasItsHidrawAndUsbLineWithGroupAndSeatAccess) {
  const std::string text =
      testsupport::readText(std::string(LV_SOURCE_DIR) + "/data/udev/70-lumivane.rules");
  ASSERT_FALSE(text.empty());
  std::map<std::string, int> hidraw, usb;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    SCOPED_TRACE(line);
    EXPECT_NE(line.find(R"(MODE="0660")"), std::string::npos);
    EXPECT_NE(line.find(R"(GROUP="plugdev")"), std::string::npos);
    EXPECT_NE(line.find(R"(TAG+="uaccess")"), std::string::npos);
    const std::string vendor = attribute(line, "idVendor");
    const std::string product = attribute(line, "idProduct");
    ASSERT_EQ(vendor.size(), 4u);
    const std::string id = product.empty() ? vendor : vendor + ":" + product;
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
