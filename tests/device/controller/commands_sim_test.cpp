/*
 * Sends commands and reads status through the device object against a simulated controller, then
 * compares the logged reports, the simulator's state and the decoded status fields. A test first
 * attaches and identifies the controller, because the type letter and protocol found there choose
 * the way a command travels. Tests that count reports clear the log after that, so identification
 * traffic is not counted. Refused report ids stand for lost transfers, and the fixture's clock
 * drives the timed cases.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "device/controller/controller_protocol.h"
#include "sim/commands.h"
#include "tests/device/controller/sim_fixture.h"

namespace lv_device {
namespace {

using testing::SimController;
namespace p = protocol;
using Bytes = std::vector<std::uint8_t>;


// The output reports as they reach the controller (padded to the output length).
std::vector<Bytes> outputs(SimController& s) {
  // Copies the bytes out of the log, so the result stays valid after the log is cleared. Feature
  // reports are left out, and the order of sending is kept.
  std::vector<Bytes> out;
  for (const auto& r : s.sim_.core->log()) {
    if (r.kind == sim::Controller::LoggedReport::Kind::Output) out.push_back(r.bytes);
  }
  return out;
}

// Bytes after the first eight are padding and are not compared.
struct WireCase {
  const char* profile;
  Bytes expected;  // first 8 bytes of the output report for command 16 value 1
};

TEST(CommandsSim, OutputReportBytesPerFirmwareRange) {
  const WireCase cases[] = {
      {"T1313", {0x04, 0x00, 0x10, 0x00, 0x01, 0x00, 0xFF, 0xFF}},
      {"T1321", {0xF1, 0x00, 0xF1, 0x00, 0x01, 0x00, 0xFF, 0xFF}},
      {"T", {0xF1, 0x00, 0x10, 0x00, 0x01, 0x00, 0xFF, 0xFF}},  // 0x1322
  };
  for (const auto& c : cases) {
    SimController s(c.profile);
    ASSERT_TRUE(s.attachIdentified());
    s.sim_.core->clearLog();
    s.device.ControllerSendCommand(s.device.m_HidTouch.get(), protocol::kCmdImageSource, 1);
    const auto out = outputs(s);
    ASSERT_EQ(out.size(), 1U) << c.profile;
    ASSERT_GE(out[0].size(), 8U);
    EXPECT_EQ(Bytes(out[0].begin(), out[0].begin() + 8), c.expected) << c.profile;
    ASSERT_FALSE(s.sim_.state->commands.empty());
    // The simulator records the code after undoing the firmware's shift: for T1321 the wire
    // carries 0xF1, yet the recorded command is still kCmdImageSource.
    EXPECT_EQ(s.sim_.state->commands.back().code, protocol::kCmdImageSource) << c.profile;
    EXPECT_EQ(s.sim_.state->imageSource, 1) << c.profile;
  }
}

TEST(CommandsSim, TypeSCommandIsAVendorFeatureReport) {
  SimController s("S");
  ASSERT_TRUE(s.attachIdentified());
  s.sim_.core->clearLog();
  // The touch handle may be null here because a type S command does not go out as an output
  // report. The expected bytes are 0x08 and 0x84, then the vendor payload with code 9 and value
  // 0x15EA, low byte first.
  s.device.ControllerSendCommand(nullptr, protocol::kCmdSoftReset, protocol::kSoftResetValue);
  const auto log = s.sim_.core->log();
  ASSERT_EQ(log.size(), 1U);
  EXPECT_EQ(log[0].kind, sim::Controller::LoggedReport::Kind::SetFeature);
  const Bytes expected{0x08, 0x84, 0x09, 0x00, 0xEA, 0x15, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(Bytes(log[0].bytes.begin(), log[0].bytes.begin() + 11), expected);
  EXPECT_EQ(s.sim_.state->resetCounter, 1);
}

TEST(CommandsSim, Protocol2TypeTSendsNothing) {
  SimController s("T");
  ASSERT_TRUE(s.attachIdentified());
  // The T profile identifies as protocol 1, so version 2 is set by hand after identification,
  // which would otherwise overwrite it.
  s.device.set_ProtocolVersion(2);
  s.sim_.core->clearLog();
  s.device.ControllerSendCommand(s.device.m_HidTouch.get(), protocol::kCmdStartTouch, 255);
  EXPECT_TRUE(s.sim_.core->log().empty());
}

TEST(CommandsSim, CalibrationRunsForItsScriptedTime) {
  SimController s("S");
  ASSERT_TRUE(s.attachIdentified());
  s.addParameter("LVS_CFG", 0);
  // The calibration time must be set before the command, since the command starts the calibration.
  // Sleeping for exactly the scripted three seconds is enough for it to count as finished.
  s.sim_.state->calibrationTime = std::chrono::seconds(3);
  EXPECT_EQ(s.device.CalibrationOnGoing(), 0);
  s.device.ControllerSendCommand(nullptr, protocol::kCmdCalibrate, 255);
  EXPECT_EQ(s.device.CalibrationOnGoing(), 1);
  ASSERT_TRUE(s.device.ControllerUpdateStatus());
  EXPECT_TRUE(s.device.Status_CalibrationFull);
  s.clock.sleep(std::chrono::seconds(3));
  EXPECT_EQ(s.device.CalibrationOnGoing(), 0);
  // The status fields hold the last reading, so Status_CalibrationFull changes only after another
  // update; CalibrationOnGoing asks for itself.
  ASSERT_TRUE(s.device.ControllerUpdateStatus());
  EXPECT_FALSE(s.device.Status_CalibrationFull);
  // The report id sits in W1's low byte: flash mode reads set, soft reset clear.
  EXPECT_TRUE(s.device.Status_FlashMode);
  EXPECT_FALSE(s.device.Status_SoftReset);
  EXPECT_TRUE(s.device.Status_AlgoEnable);
}

TEST(CommandsSim, FamilyEightDecodesPalmWordOnlyUnderTheRule) {
  SimController s("S8");  // revision 0x33C
  ASSERT_TRUE(s.attachIdentified());
  // LVS_CFG 4 fails the rule and 5 meets it, with the same word in w4. The first update must leave
  // the fields alone; after the second, Status_N_localmin is 6, the high byte of 0x0602.
  s.addParameter("LVS_CFG", 4);
  s.sim_.state->w4 = 0x0602;
  ASSERT_TRUE(s.device.ControllerUpdateStatus());
  EXPECT_FALSE(s.device.Status_PowerOnPalmProcessing);
  s.device.m_Parameters.set("LVS_CFG", 5);
  ASSERT_TRUE(s.device.ControllerUpdateStatus());
  EXPECT_TRUE(s.device.Status_PowerOnPalmProcessing);
  EXPECT_EQ(s.device.Status_N_localmin, 6);
}

TEST(CommandsSim, WithoutLvsCfgThePalmWordIsNotDecoded) {
  SimController s("S8");  // revision 0x33C: the rule would hold for LVS_CFG 5
  ASSERT_TRUE(s.attachIdentified());
  // The empty table is the precondition: a missing LVS_CFG has to count as the rule not being met,
  // so w4 leaves both fields at false and 0.
  ASSERT_TRUE(s.device.m_Parameters.isEmpty());
  s.sim_.state->w4 = 0x0602;
  ASSERT_TRUE(s.device.ControllerUpdateStatus());
  EXPECT_FALSE(s.device.Status_PowerOnPalmProcessing);
  EXPECT_EQ(s.device.Status_N_localmin, 0);
}

TEST(CommandsSim, Protocol2StatusWithoutALegacyTable) {
  // The configuration loader loads nothing for protocol 2, so the legacy
  // table stays empty.
  SimController s("S2");
  ASSERT_TRUE(s.attachIdentified());
  ASSERT_TRUE(s.device.m_Parameters.isEmpty());
  // The end time is written straight into the simulator, without a calibrate command, so this
  // covers the status reading alone. At the end time itself the calibration already counts as
  // over.
  s.sim_.state->calibrationEnd = s.clock.now() + std::chrono::seconds(1);
  EXPECT_EQ(s.device.CalibrationOnGoing(), 1);
  s.clock.sleep(std::chrono::seconds(1));
  EXPECT_EQ(s.device.CalibrationOnGoing(), 0);
  s.sim_.state->flashMode = true;
  s.sim_.state->imageSource = 0x0102;
  ASSERT_TRUE(s.device.ControllerUpdateStatus());
  EXPECT_TRUE(s.device.Status_FlashMode);
  EXPECT_EQ(s.device.Status_ImgSource, 0x0102);
  EXPECT_EQ(s.device.IsInFlashMode(), 1);
  s.sim_.state->flashMode = false;
  EXPECT_EQ(s.device.IsInFlashMode(), 0);
  // A status that cannot be read: the state cannot be told.
  s.sim_.core->refuseReportId(0xC0);
  EXPECT_EQ(s.device.IsInFlashMode(), -1);
  EXPECT_EQ(s.device.CalibrationOnGoing(), -1);
}

TEST(CommandsSim, Protocol2StatusCutShortIsAFailedRead) {
  SimController s("S2");
  ASSERT_TRUE(s.attachIdentified());
  // A long reply whose leading status words are whole, lost before its end.
  Bytes reply(1100, 0);
  // The selector and the flash mode bit sit at the very start, so a decoder that did not check for
  // completeness would find believable values and set Status_FlashMode.
  reply[1] = p::kStatusSelector;
  reply[7] = 0x10;  // flash mode
  auto state = s.sim_.state;
  s.sim_.core->addVendorCommandHandler(p::kCmdStatusRequest,
                                       [state, reply](std::span<const std::uint8_t>) {
                                         // The handler changes the state shared with the
                                         // simulator, so it holds the mutex while it queues. It
                                         // captures the reply by copy and can therefore serve it
                                         // for more than one request.
                                         std::lock_guard lock(state->mutex);
                                         sim::queueBulkReply(*state, reply);
                                         return true;
                                       });
  // Refusing this report id breaks the bulk transfer off before the 1100 bytes are through. The
  // update must then fail as a whole and leave the status fields as they were.
  s.sim_.core->refuseReportId(0xC5);
  EXPECT_FALSE(s.device.ControllerUpdateStatus());
  EXPECT_FALSE(s.device.Status_FlashMode);
}

TEST(CommandsSim, BulkReadEndsWhenNothingIsPending) {
  SimController s("S2");
  ASSERT_TRUE(s.attachIdentified());
  sim::queueBulkReply(*s.sim_.state, std::array<std::uint8_t, 1>{0x42});
  // ok starts false, so the true below must come from the call. The end of the queued data is a
  // normal end of the read and not an error.
  bool ok = false;
  const auto reply = s.device.ControllerGetBuffer(ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(reply, Bytes{0x42});
}

TEST(CommandsSim, RefusedBulkReportStopsTheRead) {
  SimController s("S2");
  ASSERT_TRUE(s.attachIdentified());
  std::vector<std::uint8_t> long_(40, 7);
  sim::queueBulkReply(*s.sim_.state, long_);
  // Of the 40 queued bytes, one arrives before the refused report ends the read. ok starts true to
  // show that the failure clears it, and the byte already read is still returned, so callers must
  // test ok and not the size.
  s.sim_.core->refuseReportId(0xC4);
  bool ok = true;
  const auto reply = s.device.ControllerGetBuffer(ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(reply.size(), 1U);
}

TEST(CommandsSim, TypeSDebugInterfaceSendsStreamAndImageSource) {
  SimController s("S");
  ASSERT_TRUE(s.attachIdentified());
  // The image source has to be chosen before the start, because starting the interface sends the
  // current choice along with the stream command.
  s.device.set_currentImgSrc(3);
  s.device.ControllerStartDebugInterface();
  EXPECT_TRUE(s.device.DebugInterfaceOpen());
  EXPECT_TRUE(s.sim_.state->debugStream);
  EXPECT_EQ(s.sim_.state->imageSource, 3);
  s.device.ControllerStopDebugInterface();
  EXPECT_FALSE(s.device.DebugInterfaceOpen());
  EXPECT_FALSE(s.sim_.state->debugStream);
}

TEST(CommandsSim, TypeTDebugInterfaceWaitsForTheStream) {
  SimController s("T");
  ASSERT_TRUE(s.attach());
  // Type T streams over the vendor interface, so that has to be attached as well. The interface
  // counts as open once the stream is there, and stopping it must also end the reading thread.
  ASSERT_TRUE(s.attachVendor());
  s.device.readDeviceID();
  s.device.ControllerStartDebugInterface();
  EXPECT_TRUE(s.device.DebugInterfaceOpen());
  EXPECT_TRUE(s.device.m_HidCustom->threadRunning());
  s.device.ControllerStopDebugInterface();
  EXPECT_FALSE(s.device.DebugInterfaceOpen());
  EXPECT_FALSE(s.device.m_HidCustom->threadRunning());
}

TEST(CommandsSim, SilentStreamLeavesTheInterfaceClosedAfterTheBound) {
  SimController s("T");
  ASSERT_TRUE(s.attach());
  ASSERT_TRUE(s.attachVendor());
  s.device.readDeviceID();
  s.sim_.core->refuseReportId(protocol::kReportCommandNew);  // the stream command is lost
  // With no stream coming, the start must give up by itself. The clock limits the wait to at least
  // 2000 ms and less than 3000 ms, so a missing wait and an endless one both fail.
  const auto before = s.clock.now();
  s.device.ControllerStartDebugInterface();
  EXPECT_FALSE(s.device.DebugInterfaceOpen());
  EXPECT_GE(s.clock.now() - before, std::chrono::milliseconds(2000));
  EXPECT_LT(s.clock.now() - before, std::chrono::milliseconds(3000));
  s.device.closeThread();
}

}  // namespace
}  // namespace lv_device
