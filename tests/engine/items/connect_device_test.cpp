// The reset item against the simulated controller's restart and the main
// window's real device-change handling.
#include "engine/items/connect_device.h"

#include <gtest/gtest.h>

#include <chrono>

#include "device/controller/controller_protocol.h"
#include "tests/engine/items/item_fixture.h"
#include "tests/engine/station_fixture.h"

namespace testprogram::testitem {
namespace {

using namespace std::chrono_literals;
namespace reboot = lv_device::reboot;

struct ConnectDeviceTest : testsupport::StationFixture {
  struct Run {
    t_TState state;
    std::uint32_t code;
    std::string message;
    std::string console;
    platform::Duration took;
    int starts = 0, stops = 0;
    std::int32_t stateAtStop = -1;  // the reboot state the item left
  };
  Run reset(std::uint32_t subType = 2) {
    ConnectDevice item(subType, 0, "Reset Device", &device);
    station->attach(item);
    Run run{};
    item.EventStartRun.add([&](TestItem&) { ++run.starts; });
    item.EventStopRun.add([&](TestItem&) {
      ++run.stops;
      run.stateAtStop = device.RebootDevice();
    });
    const auto started = clock.now();
    station->runItem(item);
    run.took = clock.now() - started;
    run.state = item.getState();
    run.code = item.get_Errorcode();
    run.message = item.get_ErrorMsg();
    run.console = item.getConsole();
    return run;
  }
};

TEST_F(ConnectDeviceTest, ControllerThatLeavesAndReturnsPasses) {
  const Run run = reset();
  EXPECT_EQ(run.state, t_TState::Pass) << run.console;
  EXPECT_EQ(run.code, 0u);
  EXPECT_EQ(run.stateAtStop, reboot::kIdle);
  EXPECT_GE(station->connects(), 2);
  EXPECT_EQ(run.starts, 1);
  EXPECT_EQ(run.stops, 1);
  EXPECT_EQ(station->monitorResets(), 0) << "the reset item raises no monitor-reset event";
  EXPECT_EQ(run.console,
            "Please wait while watchdog counter expires ...\r\nPlease wait while device reset ...\r\n");
  // The soft reset is command 9 with its value, after the flash was locked.
  bool softReset = false;
  for (const auto& c : controller.state->commands)
    softReset |= c.code == lv_device::protocol::kCmdSoftReset && c.value == 0x15EA;
  EXPECT_TRUE(softReset);
}

struct Misbehaviour {
  const char* what;
  std::function<void(sim::RestartKnobs&)> knob;
  std::uint32_t code;
  const char* message;
  platform::Duration atLeast, below;
};

struct ControllerThatDoesNotRestartAsAsked : ConnectDeviceTest,
                                             ::testing::WithParamInterface<Misbehaviour> {};

TEST_P(ControllerThatDoesNotRestartAsAsked, FailsWithItsCodeAndLeavesNoReboot) {
  const Misbehaviour& c = GetParam();
  restartKnobs(c.knob);
  const Run run = reset();
  EXPECT_EQ(run.state, t_TState::Fail);
  EXPECT_EQ(run.code, c.code);
  EXPECT_EQ(run.message, c.message);
  EXPECT_GE(run.took, c.atLeast);
  EXPECT_LT(run.took, c.below);
  EXPECT_EQ(run.stateAtStop, reboot::kIdle);
  EXPECT_EQ(run.stops, 1);
}

TEST_F(ConnectDeviceTest, ControllerNotSeenLeavingFailsAfterTheLeaveWait) {
  // Run straight on this thread, with no message reaching the window, as a window
  // busy elsewhere would leave it.
  restartKnobs([](sim::RestartKnobs& k) { k.neverLeave = true; });
  ConnectDevice item(2, 0, "Reset Device", &device);
  const auto started = clock.now();
  item.Execute();
  // 21 looks 500 ms apart and one more: about 10.5 s, and no return wait.
  EXPECT_GE(clock.now() - started, 10500ms);
  EXPECT_LT(clock.now() - started, 11500ms);
  EXPECT_EQ(item.getState(), t_TState::Fail);
  EXPECT_EQ(item.get_Errorcode(), 1005u);
  EXPECT_EQ(item.get_ErrorMsg(), "Timeout to Reset Device");
  EXPECT_EQ(device.RebootDevice(), reboot::kIdle);
  EXPECT_EQ(item.getConsole().find("Please wait while device reset ..."), std::string::npos);
}

// The same through a window whose loop goes on (plain messages, the controller's
// notices): only a removal tells that the controller left.
TEST_F(ConnectDeviceTest, ControllerThatNeverLeavesFailsThoughTheWindowGetsMessages) {
  restartKnobs([](sim::RestartKnobs& k) { k.neverLeave = true; });
  const Run run = reset();
  EXPECT_EQ(run.state, t_TState::Fail) << run.console;
  EXPECT_EQ(run.code, 1005u);
  EXPECT_EQ(run.message, "Timeout to Reset Device");
  EXPECT_EQ(run.stateAtStop, reboot::kIdle);
}

void PrintTo(const Misbehaviour& c, std::ostream* out) { *out << c.what; }

INSTANTIATE_TEST_SUITE_P(
    Restart, ControllerThatDoesNotRestartAsAsked,
    ::testing::Values(
        // 1 s and 61 polls of 500 ms after it left, and the window's reconnect
        // attempts of 4 s each in between.
        Misbehaviour{"never returns", [](sim::RestartKnobs& k) { k.neverReturn = true; }, 1006,
                     "Timeout to Reboot Device", 31500ms, 300s},
        Misbehaviour{"returns without a firmware identifier",
                     [](sim::RestartKnobs& k) { k.firmwareId = 0; }, 1006,
                     "Timeout to Reboot Device", 31500ms, 300s},
        Misbehaviour{"returns on a refused platform",
                     [](sim::RestartKnobs& k) { k.platform = lv_device::protocol::MV480P; }, 1006,
                     "Timeout to Reboot Device", 31500ms, 300s}),
    [](const auto& info) {
      std::string name;
      for (const char* c = info.param.what; *c != 0; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

// A second controller of the same model is plugged while the first reboots. The
// station may take back only the unit that left: one that never returns fails
// the item, whatever else is on the bus, and the console names both.
TEST_F(ConnectDeviceTest, AnotherControllerPluggedWhileTheFirstRebootsIsNotTakenForIt) {
  sim::LumivaneController second = *sim::makeLumivaneController("S");
  second.core->unplug();
  host.addController(second.core);
  struct Case {
    bool firstReturns;
    t_TState state;
    std::uint32_t code;
  };
  for (const Case c : {Case{false, t_TState::Fail, 1010}, Case{true, t_TState::Pass, 0}}) {
    restartKnobs([&](sim::RestartKnobs& k) { k.neverReturn = !c.firstReturns; });
    // Plugged once the first has left (it leaves within the leave wait's first looks).
    clock.callAt(clock.now() + 1s, [core = second.core] { core->plug(); });
    const Run run = reset();
    EXPECT_EQ(run.state, c.state) << run.console;
    EXPECT_EQ(run.code, c.code);
    if (c.firstReturns) {
      EXPECT_EQ(device.m_HidTouch->portPath(), "sim:port1");
      continue;
    }
    EXPECT_EQ(run.message, "Another Device Came Back");
    EXPECT_NE(run.console.find("Warning: another controller came back (port sim:port2"),
              std::string::npos)
        << run.console;
    EXPECT_NE(run.console.find("in place of the one that left (port sim:port1"), std::string::npos)
        << run.console;
    // Back on the bus for the next case, the first is connected again.
    second.core->unplug();
    controller.core->plug();
    ASSERT_TRUE(station->connect());
    device.set_RebootDevice(reboot::kIdle);
  }
}

TEST_F(ConnectDeviceTest, ControllerBackAsAnotherFirmwareOfTheFamilyPasses) {
  // A newer revision: the configuration of the nearest lower revision serves it,
  // and the controller check answers 1.
  restartKnobs([](sim::RestartKnobs& k) { k.firmwareId = 0x13302179; });
  const Run run = reset();
  EXPECT_EQ(run.state, t_TState::Pass) << run.console;
  EXPECT_EQ(device.firmwareId(), 0x13302179u);
}

using ResetCheckTest = itemtest::ItemFixture;

// The window's connection pass refuses what the controller check refuses, so the
// check after the return fails only when the refusal came in between; the
// window's reboot states are played on the clock here.
TEST_F(ResetCheckTest, ControllerCheckAfterTheReturnMustAnswerOne) {
  lv_device::LumivaneDevice& dev = device();
  const auto now = clock.now();
  clock.callAt(now + 1s, [&dev] { dev.set_RebootDevice(reboot::kDeviceGone); });
  clock.callAt(now + 4s, [&dev] {
    dev.m_RefusedFirmwareText.set("S1.3.30");
    dev.set_RebootDevice(reboot::kDeviceBack);
  });
  ConnectDevice item(2, 0, "Reset Device", &dev);
  item.Execute();
  EXPECT_EQ(item.getState(), t_TState::Fail);
  EXPECT_EQ(item.get_Errorcode(), 1007u);
  EXPECT_EQ(item.get_ErrorMsg(), "Security Key Feedback Error");
  EXPECT_EQ(dev.RebootDevice(), reboot::kIdle);
}

TEST_F(ConnectDeviceTest, OtherSubTypesHaveNoSequence) {
  const Run run = reset(5);
  EXPECT_EQ(run.state, t_TState::Fail);
  EXPECT_NE(run.message.find("not available on this station"), std::string::npos);
  EXPECT_EQ(controller.flash->resets, 0u);
}

}  // namespace
}  // namespace testprogram::testitem
