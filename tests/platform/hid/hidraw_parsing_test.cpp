#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/hid/hardware_id.h"
#include "platform/hid/report_descriptor.h"
#include "support/file_text.h"

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(LV_FIXTURES_DIR) / "hid";

std::vector<std::uint8_t> readFixture(const char* name) { return testsupport::readBytes(kFixtures / name); }

}  // namespace

TEST(ReportDescriptor, LargestReportOfEachKindWithTheIdByte) {
  struct Case {
    const char* file;
    hid::Capabilities expected;
  };
  const Case cases[] = {
      // Feature 8 is sized with a two-byte count inside push/pop; a long item is skipped.
      {"touch_descriptor.bin", {65, 8, 64}},
      // Without report ids the id byte still counts; no feature report gives 0.
      {"vendor_no_ids.bin", {9, 2, 0}},
      // A cut-off item ends the parse with what came before it.
      {"truncated.bin", {5, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto bytes = readFixture(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    EXPECT_EQ(hid::capabilitiesFromReportDescriptor(bytes), c.expected) << c.file;
  }
  EXPECT_EQ(hid::capabilitiesFromReportDescriptor({}), (hid::Capabilities{0, 0, 0}));
}

TEST(ReportDescriptor, SizesBeyondAnyReportReadAsTheLargestLengthNotAShortOne) {
  // Report size and count 2^31 each, four inputs: 2^64 bits, which a wrapping
  // total would read as an empty report.
  const std::vector<std::uint8_t> d = {0x77, 0x00, 0x00, 0x00, 0x80, 0x97, 0x00, 0x00, 0x00, 0x80,
                                       0x81, 0x02, 0x81, 0x02, 0x81, 0x02, 0x81, 0x02};
  EXPECT_EQ(hid::capabilitiesFromReportDescriptor(d), (hid::Capabilities{0xFFFF, 0, 0}));
}

TEST(HardwareId, TextFollowsTheSystemsNaming) {
  hid::UsbIdentity id;
  id.vendorId = 0x29BD;
  id.productId = 0x4101;
  EXPECT_EQ(hid::hardwareIdText(id), "HID\\VID_29BD&PID_4101");
  id.revision = 0x1530;
  id.interfaceNumber = 1;
  EXPECT_EQ(hid::hardwareIdText(id), "HID\\VID_29BD&PID_4101&REV_1530");  // not composite
  id.composite = true;
  EXPECT_EQ(hid::hardwareIdText(id), "HID\\VID_29BD&PID_4101&REV_1530&MI_01");
}

TEST(HardwareId, SysfsAttributesParse) {
  EXPECT_EQ(hid::parseHexAttribute("29bd\n"), 0x29BDu);
  EXPECT_EQ(hid::parseHexAttribute("0x10"), 0x10u);
  EXPECT_FALSE(hid::parseHexAttribute("zz"));
  EXPECT_FALSE(hid::parseHexAttribute(""));
  EXPECT_EQ(hid::parseDecimalAttribute(" 2\n"), 2u);
  EXPECT_FALSE(hid::parseDecimalAttribute("2a"));
  const auto bt = hid::identityFromHidUevent("DRIVER=x\nHID_ID=0005:0000046D:0000B01A\n");
  ASSERT_TRUE(bt);
  EXPECT_EQ(bt->vendorId, 0x046D);
  EXPECT_EQ(bt->productId, 0xB01A);
  EXPECT_FALSE(hid::identityFromHidUevent("HID_ID=0005:0001046D:0000B01A"));
  EXPECT_FALSE(hid::identityFromHidUevent("HID_NAME=x"));
}

TEST(HardwareId, UsbParentsOfAHidrawNodeGiveTheHardwareId) {
  const auto node = kFixtures / "sysfs/devices/pci0000:00/usb1/1-2/1-2:1.1/0003:29BD:4101.0002/hidraw/hidraw3";
  const auto id = hid::usbIdentityFromSysfs(node);
  ASSERT_TRUE(id);
  EXPECT_EQ(hid::hardwareIdText(*id), "HID\\VID_29BD&PID_4101&REV_1530&MI_01");
  EXPECT_EQ(id->busNumber, 1);
  EXPECT_EQ(id->deviceAddress, 7);
  EXPECT_TRUE(id->physicalPath.ends_with("usb1/1-2"));
}

TEST(HardwareId, DeviceWithoutUsbParentsFallsBackToItsHidIds) {
  const auto node = kFixtures / "sysfs/devices/virtual/misc/uhid/0005:046D:B01A.0004/hidraw/hidraw5";
  const auto id = hid::usbIdentityFromSysfs(node);
  ASSERT_TRUE(id);
  EXPECT_EQ(hid::hardwareIdText(*id), "HID\\VID_046D&PID_B01A");
  EXPECT_FALSE(hid::usbIdentityFromSysfs(kFixtures / "no-such-node"));
}
