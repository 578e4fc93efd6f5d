// The reboot wait of the items that reset the controller, against the simulated
// controller and the main window's real device-change handling.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "device/hid/hid_protocol.h"
#include "engine_core/reboot_wait.h"
#include "engine_core/test_item.h"
#include "tests/engine/station_fixture.h"

namespace testprogram::testitem {
namespace {

using namespace std::chrono_literals;
namespace reboot = lv_device::reboot;

// An item whose whole run is one reboot wait.
class ResettingItem : public TestItem {
 public:
  ResettingItem(lv_device::LumivaneDevice& device, RebootWait how)
      : TestItem(0, 0, "reset", &device), how_(how) {}
  void Execute() override {
    // Measured inside Execute, so took leaves out whatever time the station spends around the run.
    const auto started = platform::clock().now();
    result = WaitForReboot(how_);
    took = platform::clock().now() - started;
  }
  // Both are filled by Execute and mean something only after the run has ended.
  RebootResult result;
  platform::Duration took{0};

 private:
  RebootWait how_;
};

struct RebootWaitTest : testsupport::StationFixture {
  // The item is attached to the station before it is handed out. The caller owns it and has to
  // keep it alive until the run is over.
  std::unique_ptr<ResettingItem> item(RebootWait how) {
    auto made = std::make_unique<ResettingItem>(device, how);
    station->attach(*made);
    return made;
  }
  // Searches the whole recorded history, because a state that was merely passed through, such as
  // kReconnectFailed, no longer shows in the final value of RebootDevice().
  bool saw(std::int32_t state) const {
    const auto seen = station->rebootStatesSeen();
    return std::find(seen.begin(), seen.end(), state) != seen.end();
  }
};

TEST_F(RebootWaitTest, FirmwareItemWaitsUntilTheWindowHasTheControllerBack) {
  auto wait = item(RebootWait::firmwareItem());
  station->runItem(*wait);
  EXPECT_EQ(wait->result.outcome, RebootOutcome::Back);
  EXPECT_EQ(device.RebootDevice(), reboot::kDeviceBack) << "the item leaves 22 behind";
  EXPECT_GE(station->connects(), 2) << "connected at start and again after the restart";
  EXPECT_GE(station->releases(), 1) << "released when the controller left";
  EXPECT_TRUE(device.DeviceBootReady());
  EXPECT_FALSE(device.m_Parameters.isEmpty()) << "configuration loaded again";
  {
    // The reset counter is read under the flash mutex, and the extra block releases that lock
    // before the remaining checks.
    std::lock_guard lock(controller.flash->mutex);
    EXPECT_EQ(controller.flash->resets, 1U);
  }
  EXPECT_NE(wait->getConsole().find("Please wait while watchdog counter expires ...\r\n"
                                    "Please wait while device reset ...\r\n"),
            std::string::npos);
  // 1 s, at least one poll of 2 s, and 2 s once back.
  EXPECT_GE(wait->took, 5s);
  // Running to the bound of 31 polls would take at least 1 s + 31 * 2 s = 63 s, so less than 20 s
  // shows that the controller's return ended the wait.
  EXPECT_LT(wait->took, 20s);
}

TEST_F(RebootWaitTest, AControllerThatNeverReturnsEndsTheWaitAtItsBound) {
  struct Case {
    const char* what;
    RebootWait how;
    bool batch;
    bool recovery;
    std::int32_t configured;
    std::int32_t polls;
    std::int32_t monitorResets;
  };
  // A batch firmware item stops at the configured bound, so 5 gives 5 polls, whereas the
  // parameter-file item polls 31 times under the same setting. Recovery mode cuts the wait to a
  // single poll although 31 is configured. The last two columns agree because one monitor reset is
  // expected per poll.
  const Case table[] = {
      {"interactive firmware item", RebootWait::firmwareItem(), false, false, 31, 31, 31},
      {"batch firmware item, configured bound", RebootWait::firmwareItem(), true, false, 5, 5, 5},
      {"batch firmware item, default bound", RebootWait::firmwareItem(), true, false, 31, 31, 31},
      {"batch run started in recovery mode", RebootWait::firmwareItem(), true, true, 31, 1, 1},
      {"parameter-file item in a batch run", RebootWait::parameterFileItem(), true, false, 5, 31, 31},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // From the second row on, the case before has ended without a controller, so the connection
    // must be made again before the next run.
    ASSERT_TRUE(station->connect());
    restartKnobs([](sim::RestartKnobs& k) { k.neverReturn = true; });
    // These are globals that keep their values between rows, so every row sets all three.
    g_RunIsBatch = c.batch;
    p_RunBatch_Recovery = c.recovery;
    g_BatchRebootPolls = c.configured;
    // The station's counter runs on across the rows; only the difference belongs to this run.
    const int resetsBefore = station->monitorResets();
    auto wait = item(c.how);
    station->runItem(*wait);
    EXPECT_EQ(wait->result.outcome, RebootOutcome::NotBack);
    EXPECT_EQ(wait->result.polls, c.polls);
    EXPECT_EQ(station->monitorResets() - resetsBefore, c.monitorResets);
    EXPECT_NE(device.RebootDevice(), reboot::kDeviceBack);
    // One second at the start plus two per poll: 5 polls take at least 11 s, 31 polls at least 63
    // s.
    EXPECT_GE(wait->took, std::chrono::milliseconds(1000 + 2000 * c.polls));
    // The controller comes back for the next case.
    restartKnobs([](sim::RestartKnobs& k) { k.neverReturn = false; });
    controller.core->plug();
  }
}

TEST_F(RebootWaitTest, AFailedReconnectIsTriedAgainAtTheNextPoll) {
  // Back only after the window's first reconnect attempts have failed.
  restartKnobs([](sim::RestartKnobs& k) { k.back = 9s; });
  auto wait = item(RebootWait::firmwareItem());
  station->runItem(*wait);
  EXPECT_EQ(wait->result.outcome, RebootOutcome::Back);
  // With the return delayed to 9 s, a failed reconnect must appear in the history although the
  // outcome is Back. Fewer than 31 polls then shows that the wait ended on a later success and not
  // at its bound.
  EXPECT_TRUE(saw(reboot::kReconnectFailed)) << ::testing::PrintToString(station->rebootStatesSeen());
  EXPECT_GE(wait->result.polls, 1);
  EXPECT_LT(wait->result.polls, 31);
}

TEST_F(RebootWaitTest, ResetItemWaitsForTheControllerToLeaveAndThenToComeBack) {
  auto wait = item(RebootWait::resetItem());
  station->runItem(*wait);
  EXPECT_EQ(wait->result.outcome, RebootOutcome::Back);
  // Either sign is enough to prove that the controller left: the recorded state or a released
  // connection.
  EXPECT_TRUE(saw(reboot::kDeviceGone) || station->releases() >= 1);
  EXPECT_EQ(station->monitorResets(), 0) << "the reset item raises no monitor reset";
}

TEST_F(RebootWaitTest, ResetItemWhoseControllerIsNotSeenLeavingGivesUpAfterTheLeaveWait) {
  // Run on the UI thread with plain sleeps: no message reaches the window, so
  // nothing turns the state into 12.
  restartKnobs([](sim::RestartKnobs& k) { k.neverLeave = true; });
  auto wait = item(RebootWait::resetItem());
  wait->Execute();
  EXPECT_EQ(wait->result.outcome, RebootOutcome::NeverLeft);
  EXPECT_EQ(device.RebootDevice(), reboot::kRequested);
  // The range is narrow enough to exclude the second stage: one poll of 500 ms on top of 10.5 s
  // would already reach the 11 s limit.
  EXPECT_GE(wait->took, 10500ms);
  EXPECT_LT(wait->took, 11s);
}

TEST_F(RebootWaitTest, ResetItemWhoseControllerNeverReturnsPollsSixtyOneTimes) {
  restartKnobs([](sim::RestartKnobs& k) { k.neverReturn = true; });
  auto wait = item(RebootWait::resetItem());
  station->runItem(*wait);
  EXPECT_EQ(wait->result.outcome, RebootOutcome::NotBack);
  EXPECT_EQ(wait->result.polls, 61);
  // At least 1 s + 30.5 s = 31.5 s. The reset item polls every 500 ms, four times as often as the
  // firmware item with its 2 s.
  EXPECT_GE(wait->took, 1000ms + 61 * 500ms);
}

// Run straight on the UI thread the item's own pumps serve the window, which
// releases the controller as it leaves; but outside a run the window tracks no
// reboot, so the leaving is never told to the item and the reboot does not count.
TEST_F(RebootWaitTest, RunStraightOnTheUiThreadTheItemsOwnPumpsServeTheWindow) {
  auto wait = item(RebootWait::parameterFileItem());
  wait->Execute();
  EXPECT_EQ(wait->result.outcome, RebootOutcome::NeverLeft);
  EXPECT_GE(station->releases(), 1);
}

// A reset the controller never got is no reboot: every wait gives up at once,
// says so, and leaves no reboot for the window to track.
TEST_F(RebootWaitTest, AResetThatCannotBeSentIsNoReboot) {
  for (const RebootWait& how : {RebootWait::firmwareItem(), RebootWait::parameterFileItem(), RebootWait::resetItem()}) {
    controller.core->refuseReportId(UsbHid::protocol::kWriteChunkReportId);
    auto wait = item(how);
    station->runItem(*wait);
    controller.core->refuseReportId(UsbHid::protocol::kWriteChunkReportId, false);
    EXPECT_EQ(wait->result.outcome, RebootOutcome::NotSent);
    EXPECT_EQ(device.RebootDevice(), reboot::kIdle);
    EXPECT_LT(wait->took, 1s);
    EXPECT_NE(wait->getConsole().find("Warning: the reset could not be sent to the controller !!"), std::string::npos)
        << wait->getConsole();
    std::lock_guard lock(controller.flash->mutex);
    EXPECT_EQ(controller.flash->resets, 0U);
  }
}

TEST_F(RebootWaitTest, WithoutAControllerObjectNothingIsSentAndNothingComesBack) {
  ResettingItem orphan(device, RebootWait::firmwareItem());
  // The constructor takes a reference and cannot be given null, so the device is taken away
  // afterwards.
  orphan.setLumivaneDevice(nullptr);
  // The log may already hold traffic from the set-up. Clearing it right before the run means that
  // any entry found afterwards was sent during the run.
  controller.core->clearLog();
  orphan.Execute();
  EXPECT_EQ(orphan.result.outcome, RebootOutcome::NotBack);
  EXPECT_TRUE(controller.core->log().empty());
}

}  // namespace
}  // namespace testprogram::testitem
