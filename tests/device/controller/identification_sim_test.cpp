#include <gtest/gtest.h>

#include <algorithm>

#include "device/controller/controller_protocol.h"
#include "device/hid/hid_protocol.h"
#include "tests/device/controller/sim_fixture.h"

namespace lv_device {
namespace {

using testing::SimController;

// The version text is kept apart from the letter because the two can differ: profile R has the
// letter R, but its text begins with T.
struct IdentCase {
  const char* profile;
  std::uint32_t firmwareId;
  const char* letter;
  std::uint8_t protocol;
  bool imagePolling;
  const char* text;
  std::uint8_t touchesMax;
};

class Identification : public ::testing::TestWithParam<IdentCase> {};

TEST_P(Identification, ProfileGivesItsIdentity) {
  const IdentCase& c = GetParam();
  SimController s(c.profile);
  ASSERT_TRUE(s.attach());
  s.device.readDeviceID();
  EXPECT_EQ(s.device.firmwareId(), c.firmwareId);
  EXPECT_EQ(s.device.ControllerType(), c.letter);
  // The flash programmer keeps its own copy of the letter, so identification has to pass it on; a
  // missed update would show here.
  EXPECT_EQ(s.device.m_Flash.ControllerType(), c.letter);
  EXPECT_EQ(s.device.ProtocolVersion(), c.protocol);
  EXPECT_EQ(s.device.m_ImagePolling.load(), c.imagePolling);
  EXPECT_EQ(s.device.fwIdString(), c.text);
  EXPECT_EQ(s.device.nTouchesMax(), c.touchesMax);
  // The revision is the low 12 bits: 0x13302178 gives 0x178, which is the r376 in the text.
  EXPECT_EQ(s.device.SVNRevision(), c.firmwareId & 0xFFF);
  EXPECT_EQ(s.device.hardwareId(), s.sim_.state->identity.hardwareId);
  EXPECT_EQ(s.device.serialNo(), s.sim_.state->identity.serialNo);
  EXPECT_EQ(s.device.Vnd_Check_HashCode(), 1);
  EXPECT_TRUE(s.notices.empty());
}

void PrintTo(const IdentCase& c, std::ostream* out) { *out << c.profile; }

INSTANTIATE_TEST_SUITE_P(
    Profiles, Identification,
    ::testing::Values(IdentCase{"S", 0x13302178, "S", 1, false, "S1.3.30 (r376)", 10},
                      IdentCase{"S8", 0x1330833C, "S", 1, false, "S1.3.30 (r828)", 10},
                      IdentCase{"S270", 0x13302178, "S", 1, false, "S1.3.30 (r376)", 5},
                      IdentCase{"S2", 0x25012345, "S", 2, true, "S2.5.01 (r837)", 10},
                      IdentCase{"T", 0x13221066, "T", 1, false, "T1.3.22 (r102)", 5},
                      IdentCase{"U", 0x13303200, "U", 1, false, "U1.3.30 (r512)", 10},
                      IdentCase{"R", 0xFFFF1234, "R", 1, false, "TF.F.FF (r564)", 10},
                      IdentCase{"X", 0x13305200, "X", 1, false, "X1.3.30 (r512)", 10}),
    [](const auto& info) { return std::string(info.param.profile); });

// The serial number the connection settled on (the random-access entry's)
// names the controller for the whole run: an item that reads the
// identification report again (the firmware item's backup) does not rename it.
TEST(IdentificationSim, ReadingTheReportAgainKeepsTheControllersSerial) {
  SimController s("S");
  ASSERT_TRUE(s.attach());
  s.device.readDeviceID();
  s.device.set_serialNo(4711);
  s.device.readFeatureReport();
  EXPECT_EQ(s.device.serialNo(), 4711u);
  EXPECT_EQ(s.device.firmwareId(), 0x13302178u);
}

TEST(IdentificationSim, TypeSTakesRevisionAndBuildWhenTheCheckMatches) {
  SimController s("S");
  ASSERT_TRUE(s.attach());
  s.device.readDeviceID();
  EXPECT_EQ(s.device.revisionId(), 0x0203);
  EXPECT_EQ(s.device.build_no(), 0x0042);

  SimController bad("S");
  // With a failed check, revision and build stay 0, so a reader of these fields never sees
  // unconfirmed numbers.
  bad.sim_.state->identity.revisionCheckMatches = false;
  ASSERT_TRUE(bad.attach());
  bad.device.readDeviceID();
  EXPECT_EQ(bad.device.revisionId(), 0);
  EXPECT_EQ(bad.device.build_no(), 0);
}

TEST(IdentificationSim, LongLayoutReadsOnlyReport4) {
  SimController s("S270");
  ASSERT_TRUE(s.attach());
  s.sim_.core->clearLog();
  s.device.readDeviceID();
  for (const auto& r : s.sim_.core->log()) {
    // Attaching may cause traffic of its own, so the log was cleared first. This long layout must
    // supply everything without the firmware report being asked for.
    EXPECT_NE(r.bytes[0], protocol::kReportFirmware);
  }
  EXPECT_EQ(s.device.NTouchPerReport(), 5);
}

TEST(IdentificationSim, RefusedPlatformGivesAllOnesAndKeepsTheRest) {
  SimController s("refused");
  ASSERT_TRUE(s.attach());
  // Letter and protocol are preset to values this profile would not give, to show that a refused
  // platform leaves them alone. The hardware identifier is still read.
  s.device.set_ControllerType("T");
  s.device.set_ProtocolVersion(2);
  s.device.readDeviceID();
  EXPECT_EQ(s.device.firmwareId(), 0xFFFFFFFFU);
  EXPECT_EQ(s.device.ControllerType(), "T");
  EXPECT_EQ(s.device.ProtocolVersion(), 2);
  EXPECT_EQ(s.device.hardwareId(), s.sim_.state->identity.hardwareId);
}

TEST(IdentificationSim, RecoveryIdentityIsServedAsBootLoader) {
  SimController s("recovery");
  ASSERT_TRUE(s.attach());
  s.device.readDeviceID();
  EXPECT_EQ(s.device.firmwareId(), 0U);
  EXPECT_EQ(s.device.ControllerType(), "X");
  EXPECT_EQ(s.device.ProtocolVersion(), 1);
  EXPECT_EQ(s.device.Vnd_Check_HashCode(), 1);
  EXPECT_EQ(s.device.firmwareId(), 0x13302FFEU);
  EXPECT_TRUE(s.device.IsISPMode());
  EXPECT_EQ(s.device.fwIdString(), "I1.3.30 (r4094)");
  EXPECT_EQ(s.device.ControllerType(), "X");
}

TEST(IdentificationSim, ClosedControllerLeavesNothingTheCheckAccepts) {
  SimController s("S");
  ASSERT_TRUE(s.attach());
  s.device.readDeviceID();
  // Closing resets the stored USB identifiers to 0xFFFF and 1, so the check answers 0 even though
  // identification had succeeded before.
  s.device.closeDevice();
  EXPECT_FALSE(s.device.m_HidTouch->isDeviceAttached());
  EXPECT_EQ(s.device.m_Parameters.getMyUsbVid(), 0xFFFFU);
  EXPECT_EQ(s.device.m_Parameters.getMyUsbPid(), 1U);
  EXPECT_EQ(s.device.Vnd_Check_HashCode(), 0);
  EXPECT_FALSE(s.device.IsISPMode());
}

TEST(IdentificationSim, RefusedFirmwareTextAnswers2) {
  // The simulated controller runs firmware S1.3.30 (r376); the setting is
  // compared without regard to case, as the firmware text is.
  const struct {
    const char* refused;
    std::int32_t answer;
  } cases[] = {{"S1.3.30", 2}, {"s1.3.30", 2}, {"S1.3.31", 1}, {"s1.3.31", 1}, {"T1.3.30", 1}};
  SimController s("S");
  ASSERT_TRUE(s.attach());
  s.device.readDeviceID();
  for (const auto& c : cases) {
    s.device.m_RefusedFirmwareText.set(c.refused);
    EXPECT_EQ(s.device.Vnd_Check_HashCode(), c.answer) << c.refused;
  }
}

TEST(IdentificationSim, SleepingControllerIsAskedToWakeThenIdentified) {
  SimController s("sleeping");
  ASSERT_TRUE(s.attach());
  // Must be set before readDeviceID, which raises the notice in the middle of its work and tries
  // again once it returns. The handler ends the stall at that moment, so the second try succeeds.
  s.onNotice = [&] { s.sim_.core->setStalled(false); };  // the operator touches the panel
  s.device.readDeviceID();
  ASSERT_EQ(s.notices.size(), 1U);
  EXPECT_EQ(s.notices[0].caption, "Lumivane GUI Message");
  EXPECT_EQ(s.notices[0].text,
            "The lumivane device could be sleeping. Click OK and wake it up in touching the touch "
            "panel. Thank you.");
  EXPECT_EQ(s.device.firmwareId(), 0x13302178U);
}

TEST(IdentificationSim, SilentControllerEndsWithNoIdentifier) {
  SimController s("sleeping");
  ASSERT_TRUE(s.attach());
  s.device.readDeviceID();
  // Nobody wakes the controller here. The operator is asked once and not in a loop, then the
  // identifier stays 0 and the check answers 0.
  EXPECT_EQ(s.notices.size(), 1U);
  EXPECT_EQ(s.device.firmwareId(), 0U);
  EXPECT_EQ(s.device.Vnd_Check_HashCode(), 0);
}

}  // namespace
}  // namespace lv_device

namespace lv_device {
namespace {

// The flash access codes (unlock 0xE0, lock 0xE1) the station sent as vendor commands.
int accessCodesSent(const sim::Controller& core, std::uint8_t first) {
  namespace proto = UsbHid::protocol;
  // Counts reports whose vendor payload starts with the given byte. The size is tested before the
  // payload is indexed, so shorter reports are passed over.
  int n = 0;
  for (const auto& r : core.log()) {
    if (r.kind == sim::Controller::LoggedReport::Kind::SetFeature && r.bytes.size() > proto::kVendorPayload &&
        r.bytes[0] == proto::kWriteChunkReportId &&
        r.bytes[proto::kWriteCode] == proto::code(proto::TransportCode::VendorCommand) &&
        r.bytes[proto::kVendorPayload] == first)
      ++n;
  }
  return n;
}

// readsFail makes the flash refuse to answer, in which case the value of inFlash plays no part.
// refused means the identifier becomes 0xFFFFFFFF.
struct FlashPlatformCase {
  std::uint16_t inFlash;
  bool readsFail;
  bool refused;
};

TEST(IdentificationSim, PlatformFromFlashWhenTheStringIsUnreadable) {
  const FlashPlatformCase cases[] = {{0xFFFF, false, true},
                                     {0x4103, false, true},
                                     {0x2502, false, true},
                                     {0x3301, false, false},
                                     {0xFFFF, true, false}};  // read failed: id 0, accepted
  for (const auto& c : cases) {
    auto profile = *sim::lumivaneProfile("S");
    // Without the platform string, identification has to take the platform from flash. The profile
    // is a copy, so changing it does not affect other tests.
    profile.identity.platformString.reset();
    profile.identity.platformInFlash = c.inFlash;
    SimController s(profile);
    auto& lc = s.sim_;
    auto& d = s.device;
    lc.flash->refuseReads = c.readsFail;
    ASSERT_TRUE(s.attach());
    d.readDeviceID();
    EXPECT_EQ(d.firmwareId() == 0xFFFFFFFFU, c.refused) << std::hex << c.inFlash;
    // Unlocked once, locked again every time, also when the read failed.
    EXPECT_EQ(accessCodesSent(*lc.core, protocol::kFlashUnlockCode[0]), 1);
    EXPECT_EQ(accessCodesSent(*lc.core, protocol::kFlashLockCode[0]), 1);
    // Declared after s, so the mutex is released before the simulator that holds it is destroyed.
    // The three checks below look at separate locks, and each one must be closed again.
    std::lock_guard lock(lc.flash->mutex);
    EXPECT_FALSE(lc.flash->unlocked);
    EXPECT_FALSE(lc.flash->nor.writeEnabled());
    EXPECT_FALSE(lc.flash->registers.flashAccess());
    // The programmer was told the type letter identification found.
    EXPECT_EQ(d.m_Flash.ControllerType(), c.refused ? "" : "S");
  }
}

TEST(IdentificationSim, NoUnlockForOtherFamilies) {
  auto profile = *sim::lumivaneProfile("S");
  // The family digit is the fourth from the right, here 3, which gives the letter U. The platform
  // string is missing as before, but for this family identification must accept the identifier
  // without touching the flash locks.
  profile.identity.firmwareId = 0x13303200;  // family 3 on type S hardware
  profile.identity.platformString.reset();
  SimController s(profile);
  auto& lc = s.sim_;
  auto& d = s.device;
  ASSERT_TRUE(s.attach());
  d.readDeviceID();
  EXPECT_EQ(d.firmwareId(), 0x13303200U);
  EXPECT_EQ(accessCodesSent(*lc.core, protocol::kFlashUnlockCode[0]), 0);
  EXPECT_EQ(accessCodesSent(*lc.core, protocol::kFlashLockCode[0]), 0);
  EXPECT_EQ(d.m_Flash.ControllerType(), "U");
}

TEST(ControllerObject, ClearParametersDropsTheLegacyAndTheRandomAccessTables) {
  LumivaneDevice d;
  // Both tables are filled first, since clearing empty ones would prove nothing. No controller is
  // needed for this.
  ASSERT_TRUE(d.m_Parameters.create_default_config());
  d.m_RandomAccessParameters.emplace_back("Hardware ID", "", "Identification", "", 0x20000, 1, 4, "0x00");
  d.clearParameters();
  EXPECT_TRUE(d.m_Parameters.isEmpty());
  EXPECT_TRUE(d.m_RandomAccessParameters.empty());
}

}  // namespace
}  // namespace lv_device
