/*
 * Checks how a link picks its interface among those of a device and what state it is in
 * afterwards. The rule and match-text functions are tested directly on strings first, then whole
 * searches run against a simulated controller whose interface list each test rearranges. A search
 * ends in one of three states: attached, closed, or attached but broken. Repeating a search on the
 * same link replaces the earlier state.
 */
#include <gtest/gtest.h>

#include "device/hid/interface_rule.h"
#include "device/hid/usb_hid_communication.h"
#include "sim_fixture.h"

using UsbHid::interfaceRuleAccepts;
using UsbHid::usbHidCommunication;

namespace {

// One hardware id with the answer expected from each rule; the ids are in lower case.
struct RuleCase {
  const char* hardwareId;
  bool touch;   // rule 0
  bool vendor;  // rule 1
};

// In these rows the vendor rule follows mi_01 alone, whatever col mark comes after. The touch rule
// turns down ids with a col mark, except col02 under rev_1530, which it takes even beside mi_01,
// so one interface can satisfy both rules.
const RuleCase kRules[] = {
    {"hid\\vid_29bd&pid_4101&rev_0100&mi_00", true, false},
    {"hid\\vid_29bd&pid_4101&rev_0100&mi_01", false, true},
    {"hid\\vid_29bd&pid_4101&rev_0100&mi_00&col01", false, false},
    {"hid\\vid_29bd&pid_4101&rev_0100&col02", false, false},
    {"hid\\vid_29bd&pid_4101&rev_1530&col02", true, false},
    {"hid\\vid_29bd&pid_4101&rev_1530&mi_01&col02", true, true},
    {"hid\\vid_29bd&pid_4101&rev_0100", true, false},
    {"hid\\vid_29bd&pid_4101&rev_0100&mi_01&col01", false, true},
};

}  // namespace

TEST(InterfaceRule, TouchAndVendorRulesFollowTheHardwareIdMarks) {
  for (const auto& c : kRules) {
    EXPECT_EQ(interfaceRuleAccepts(0, c.hardwareId), c.touch) << c.hardwareId;
    EXPECT_EQ(interfaceRuleAccepts(1, c.hardwareId), c.vendor) << c.hardwareId;
  }
}

TEST(InterfaceRule, MatchTextUsesFourLowerCaseDigitsAndAnyProductForZero) {
  EXPECT_EQ(UsbHid::hardwareIdMatchText(0x29BD, 0x4101), "vid_29bd&pid_4101");
  // Product 0 ends the text at "pid_", so any product digits may follow, while the vendor is
  // padded to four digits.
  EXPECT_EQ(UsbHid::hardwareIdMatchText(0x0A, 0), "vid_000a&pid_");
}

using InterfaceSearch = hidtest::SimFixture;

TEST_F(InterfaceSearch, EachRuleOpensItsInterfacePastDecoysOfTheSameDevice) {
  // Decoys listed first would be taken if the rules were wrong.
  controller->setInterfaceSpec(0, {sim::InterfaceRole::Decoy,
                                   "HID\\VID_29BD&PID_4101&REV_0100&MI_00&Col01", {9, 9, 9}});
  controller->addDecoyInterface("HID\\VID_29BD&PID_4101&REV_0100&Col02", {7, 7, 7});
  // Despite the call used to add it, this one fits the touch rule. It gets index 3, after the two
  // original interfaces and the decoy above.
  controller->addDecoyInterface("HID\\VID_29BD&PID_4101&REV_0100&MI_00", {65, 8, 64});
  auto other = std::make_shared<sim::Controller>();
  host.addController(other);  // same ids: the first device's interfaces come first

  usbHidCommunication touch(0, 2, 8, 65, 0);
  touch.findDevice(vid(), pid());
  ASSERT_TRUE(touch.isDeviceAttached());
  EXPECT_EQ(touch.devicePath, host.pathOf(*controller, 3));
  // The 64 is the third length given for interface 3; the decoys' 9 and 7 would show a wrong
  // choice.
  EXPECT_EQ(touch.getFeatureByteLength(), 64);

  usbHidCommunication vendor(1, 2, 1531, 65, 0);
  vendor.findDevice(vid(), pid());
  ASSERT_TRUE(vendor.isDeviceAttached());
  EXPECT_EQ(vendor.devicePath, host.pathOf(*controller, 1));
  EXPECT_EQ(vendor.outBufLen, 1531);
  EXPECT_EQ(vendor.inBufLen, 65);
}

TEST_F(InterfaceSearch, ProductZeroTakesAnyProductOfTheVendorAndNamesIt) {
  usbHidCommunication touch(0, 2, 8, 65, 0);
  touch.findDevice(vid(), 0);
  ASSERT_TRUE(touch.isDeviceAttached());
  EXPECT_EQ(touch.Real_PID(), "4101");
  // The requested product stays 0; the one actually found is reported separately, as hex digits.
  EXPECT_EQ(touch.m_PID, 0);

  usbHidCommunication exact(0, 2, 8, 65, 0);
  exact.findDevice(vid(), pid());
  // A search for an exact product leaves the found-product text empty.
  EXPECT_TRUE(exact.Real_PID().empty());
}

TEST_F(InterfaceSearch, WrongIdsOrNoDeviceLeaveItClosedNotBroken) {
  usbHidCommunication touch(0, 2, 8, 65, 0);
  touch.findDevice(vid(), 0x1234);
  EXPECT_FALSE(touch.isDeviceAttached());
  EXPECT_FALSE(touch.deviceAttachedButBroken);
  controller->unplug();
  touch.findDevice(vid(), pid());
  EXPECT_FALSE(touch.isDeviceAttached());
  EXPECT_FALSE(touch.deviceAttachedButBroken);
}

TEST_F(InterfaceSearch, OpenFailuresGiveClosedOrBroken) {
  // This is a copy, so changes take effect only through setInterfaceSpec.
  auto spec = controller->interfaces()[1];
  spec.refuseReadAccess = true;
  controller->setInterfaceSpec(1, spec);
  usbHidCommunication vendor(1, 2, 1531, 65, 0);
  vendor.findDevice(vid(), pid());
  EXPECT_FALSE(vendor.isDeviceAttached());
  // The interface was found but cannot be read, so the link counts as broken rather than absent.
  EXPECT_TRUE(vendor.deviceAttachedButBroken);
  vendor.enableStreaming();
  // Streaming does not start on a broken link.
  EXPECT_FALSE(vendor.threadRunning());

  spec.refuseOpen = true;
  controller->setInterfaceSpec(1, spec);
  vendor.findDevice(vid(), pid());
  EXPECT_FALSE(vendor.isDeviceAttached());
  // An interface that cannot be opened at all leaves the link closed, and the new search also
  // clears the broken flag from the one before.
  EXPECT_FALSE(vendor.deviceAttachedButBroken);
}

TEST_F(InterfaceSearch, DetachClosesAndClearsTheFeatureLength) {
  usbHidCommunication touch(0, 2, 8, 65, 0);
  touch.detachUsbDevice();  // closed: nothing happens
  touch.findDevice(vid(), pid());
  ASSERT_EQ(touch.getFeatureByteLength(), 64);
  touch.detachUsbDevice();
  EXPECT_FALSE(touch.isDeviceAttached());
  // The field is checked directly, so a stale length cannot outlive the handles.
  EXPECT_EQ(touch.m_FeatureByteLength, 0);
  EXPECT_FALSE(touch.WriteHandle);
  EXPECT_FALSE(touch.ReadHandle);
}
