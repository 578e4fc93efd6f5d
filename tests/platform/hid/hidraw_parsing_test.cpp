/*
 * Checks the parsing that turns HID report descriptors and sysfs attributes into report lengths
 * and hardware names, using only bytes and folders, no device. The descriptor tests pass fixture
 * files or byte lists through parseReportDescriptor and compare the collections it answers; a
 * length counts the report id byte throughout, even where the descriptor declares no ids. The
 * hardware id tests start from the text of an identity filled in by hand, go on to the single
 * attributes, and end with device trees kept among the fixtures.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/hid/hardware_id.h"
#include "platform/hid/report_descriptor.h"
#include "support/file_text.h"
#include "support/hid_descriptors.h"

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(LV_FIXTURES_DIR) / "hid";

std::vector<std::uint8_t> readFixture(const char* name) { return testsupport::readBytes(kFixtures / name); }

}  // namespace

// The capabilities of a descriptor of one top-level collection.
hid::Capabilities onlyCollection(std::span<const std::uint8_t> bytes) {
  // EXPECT and not ASSERT: the fatal macros return without a value, so they fit only void
  // functions. The fallback below keeps a parse without collections from indexing an empty list.
  const auto d = hid::parseReportDescriptor(bytes);
  EXPECT_EQ(d.collections.size(), 1u);
  return d.collections.empty() ? hid::Capabilities{} : d.collections[0].capabilities();
}

TEST(ReportDescriptor, LargestReportOfEachKindWithTheIdByte) {
  struct Case {
    const char* file;
    // Input, output and feature length in bytes, in that order. {9, 2, 0} is eight input bytes and
    // one output byte, each with the id byte added, and no feature report.
    hid::Capabilities expected;
  };
  const Case cases[] = {
      // Feature 8 is sized with a two-byte count inside push/pop; a long item is skipped.
      {"touch_descriptor.bin", {65, 8, 64}},
      // Without report ids the id byte still counts; no feature report gives 0.
      {"vendor_no_ids.bin", {9, 2, 0}},
      // A cut-off item ends the parse with what came before it; reports
      // outside any collection make one of their own.
      {"truncated.bin", {5, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto bytes = readFixture(c.file);
    // An empty fixture would parse to no collection and look like a wrong length; stopping here
    // names the file instead.
    ASSERT_FALSE(bytes.empty()) << c.file;
    EXPECT_EQ(onlyCollection(bytes), c.expected) << c.file;
  }
  // Empty input makes no collection at all, unlike the cut-off descriptor above, whose loose
  // reports still make one.
  EXPECT_TRUE(hid::parseReportDescriptor({}).collections.empty());
}

TEST(ReportDescriptor, SizesBeyondAnyReportReadAsTheLargestLengthNotAShortOne) {
  // Report size and count 2^31 each, four inputs: 2^64 bits, which a wrapping
  // total would read as an empty report.
  const std::vector<std::uint8_t> d = {0x77, 0x00, 0x00, 0x00, 0x80, 0x97, 0x00, 0x00, 0x00, 0x80,
                                       0x81, 0x02, 0x81, 0x02, 0x81, 0x02, 0x81, 0x02};
  // Each input adds 2^31 * 2^31 = 2^62 bits, so the fourth brings a 64-bit total to exactly 0. The
  // length must stop at 0xFFFF, the largest 16 bits hold. No collection item comes first, so the
  // reports make a collection of their own.
  EXPECT_EQ(onlyCollection(d), (hid::Capabilities{0xFFFF, 0, 0}));
}

TEST(ReportDescriptor, EachTopLevelCollectionWithItsUsageAndTheLengthOfEachReportId) {
  using Lengths = std::map<std::uint8_t, std::uint16_t>;
  struct Expected {
    std::uint16_t page, usage;
    // Report id to length in bytes: {2, 6} is report 2 with five data bytes behind its id. An
    // empty map means the collection has no report of that kind.
    Lengths input, output, feature;
    bool touchScreen;
  };
  const Expected expected[] = {
      {0x01, 0x02, {{2, 6}}, {}, {}, false},
      {0x0D, 0x04, {{1, 62}}, {}, {{6, 8}, {0x44, 64}}, true},
      {0xFF00, 0x01, {}, {{4, 8}, {0x0B, 2}}, {{9, 270}, {0xF2, 64}}, false},
  };
  const auto d = hid::parseReportDescriptor(fakehid::kMouseTouchVendor);
  EXPECT_TRUE(d.declaresReportIds);
  // Fatal, because the loop indexes three collections whatever the parse gave.
  ASSERT_EQ(d.collections.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const auto& c = d.collections[k];
    EXPECT_EQ(c.usagePage, expected[k].page);
    EXPECT_EQ(c.usage, expected[k].usage);
    EXPECT_EQ(c.input, expected[k].input);
    EXPECT_EQ(c.output, expected[k].output);
    EXPECT_EQ(c.feature, expected[k].feature);
    EXPECT_EQ(c.isTouchScreen(), expected[k].touchScreen);
  }
  const auto plain = hid::parseReportDescriptor(fakehid::kVendorWithoutIds);
  EXPECT_FALSE(plain.declaresReportIds);
  ASSERT_EQ(plain.collections.size(), 1u);
  // Without ids the single report is filed under id 0, and its eight data bytes still count as
  // nine.
  EXPECT_EQ(plain.collections[0].input, (Lengths{{0, 9}}));
  EXPECT_EQ(plain.collections[0].length(hid::ReportKind::Feature, 0), 5);
  // An id that the collection does not have gives no length, which differs from a length of 0.
  EXPECT_FALSE(plain.collections[0].length(hid::ReportKind::Feature, 1));
}

TEST(ReportDescriptor, AUsageThatCarriesItsOwnPageNamesTheCollection) {
  const std::vector<std::uint8_t> d = {
      0x05, 0x01,                    // Usage Page (Generic Desktop)
      0x0B, 0x04, 0x00, 0x0D, 0x00,  // Usage (Digitizer: Touch Screen), four bytes
      0xA1, 0x01,                    // Collection (Application)
      0x85, 0x01,                    //   Report ID (1)
      0x75, 0x08,                    //   Report Size (8)
      0x95, 0x04,                    //   Report Count (4)
      0x81, 0x02,                    //   Input (Data, Variable, Absolute)  4 bytes -> 5
      0xC0,                          // End Collection
  };
  // The four-byte usage 0x000D0004 holds page 0x0D in its upper half and usage 0x04 in its lower
  // half. It must win over the Usage Page item before it, which would make this usage 0x04 of page
  // 0x01 and no touch screen.
  const auto parsed = hid::parseReportDescriptor(d);
  ASSERT_EQ(parsed.collections.size(), 1u);
  EXPECT_TRUE(parsed.collections[0].isTouchScreen());
  EXPECT_EQ(parsed.collections[0].capabilities(), (hid::Capabilities{5, 0, 0}));
}

TEST(HardwareId, TextFollowsTheSystemsNaming) {
  hid::UsbIdentity id;
  id.vendorId = 0x29BD;
  id.productId = 0x4101;
  // The checks build on one identity: each field set below adds its part to the text, and a
  // revision not yet set leaves no REV part.
  EXPECT_EQ(hid::hardwareIdText(id), "HID\\VID_29BD&PID_4101");
  id.revision = 0x1530;
  id.interfaceNumber = 1;
  EXPECT_EQ(hid::hardwareIdText(id), "HID\\VID_29BD&PID_4101&REV_1530");  // not composite
  id.composite = true;
  EXPECT_EQ(hid::hardwareIdText(id), "HID\\VID_29BD&PID_4101&REV_1530&MI_01");
  EXPECT_EQ(hid::hardwareIdText(id, 2), "HID\\VID_29BD&PID_4101&REV_1530&MI_01&Col02");
  // The collection number is written in decimal with at least two digits: 2 gives Col02, and 12
  // gives Col12, not Col0C.
  EXPECT_EQ(hid::hardwareIdText(id, 12), "HID\\VID_29BD&PID_4101&REV_1530&MI_01&Col12");
}

TEST(HardwareId, SysfsAttributesParse) {
  EXPECT_EQ(hid::parseHexAttribute("29bd\n"), 0x29BDu);
  EXPECT_EQ(hid::parseHexAttribute("0x10"), 0x10u);
  EXPECT_FALSE(hid::parseHexAttribute("zz"));
  EXPECT_FALSE(hid::parseHexAttribute(""));
  // The kernel pads some decimal attributes, such as bNumInterfaces, with a blank in front and
  // ends them with a newline; both are passed over, but a trailing letter refuses the whole value.
  EXPECT_EQ(hid::parseDecimalAttribute(" 2\n"), 2u);
  EXPECT_FALSE(hid::parseDecimalAttribute("2a"));
  const auto bt = hid::identityFromHidUevent("DRIVER=x\nHID_ID=0005:0000046D:0000B01A\n");
  ASSERT_TRUE(bt);
  EXPECT_EQ(bt->vendorId, 0x046D);
  EXPECT_EQ(bt->productId, 0xB01A);
  // The vendor field has eight digits but an id only 16 bits: 0001046D is refused, not cut down to
  // 046D.
  EXPECT_FALSE(hid::identityFromHidUevent("HID_ID=0005:0001046D:0000B01A"));
  EXPECT_FALSE(hid::identityFromHidUevent("HID_NAME=x"));
}

TEST(HardwareId, UsbParentsOfAHidrawNodeGiveTheHardwareId) {
  const auto node = kFixtures / "sysfs/devices/pci0000:00/usb1/1-2/1-2:1.1/0003:29BD:4101.0002/hidraw/hidraw3";
  const auto id = hid::usbIdentityFromSysfs(node);
  ASSERT_TRUE(id);
  // MI_01 needs both the interface number, from the folder 1-2:1.1, and the composite mark, so
  // this text shows that both were found above the node.
  EXPECT_EQ(hid::hardwareIdText(*id), "HID\\VID_29BD&PID_4101&REV_1530&MI_01");
  EXPECT_EQ(id->busNumber, 1);
  EXPECT_EQ(id->deviceAddress, 7);
  EXPECT_TRUE(id->physicalPath.ends_with("usb1/1-2"));
  // The port: the USB device's own folder, not the node's, which a reboot renames.
  EXPECT_EQ(id->portPath, id->physicalPath);
}

TEST(HardwareId, DeviceWithoutUsbParentsFallsBackToItsHidIds) {
  const auto node = kFixtures / "sysfs/devices/virtual/misc/uhid/0005:046D:B01A.0004/hidraw/hidraw5";
  const auto id = hid::usbIdentityFromSysfs(node);
  ASSERT_TRUE(id);
  // The HID ids give vendor and product alone, so the text has neither a REV nor an MI part.
  EXPECT_EQ(hid::hardwareIdText(*id), "HID\\VID_046D&PID_B01A");
  EXPECT_TRUE(id->portPath.empty()) << "no USB port to tell it by";
  EXPECT_FALSE(hid::usbIdentityFromSysfs(kFixtures / "no-such-node"));
}
