// The reset item against the simulated controller's restart and the main
// window's real device-change handling.
#include "engine/items/connect_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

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
  const char* console = nullptr;  // a line the item's console must hold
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
  if (c.console != nullptr) {
    EXPECT_NE(run.console.find(c.console), std::string::npos) << run.console;
  }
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
                     "Timeout to Reboot Device", 31500ms, 300s},
        // Another panel on the same cable: its hardware id (0x00BEEF01 in place
        // of 0x00A10B02) or its serial number tells it from the one that left.
        Misbehaviour{"another panel on the same port",
                     [](sim::RestartKnobs& k) { k.hardwareId = 0x00BEEF01; }, 1010,
                     "Another Device Came Back", 1s, 300s, "HW 00BEEF01"},
        Misbehaviour{"another serial number on the same port",
                     [](sim::RestartKnobs& k) { k.serialNo = 123456; }, 1010,
                     "Another Device Came Back", 1s, 300s, "SN 123456"},
        // The boot loader answers the controller check, but runs no firmware.
        Misbehaviour{"returns in its boot loader", [](sim::RestartKnobs& k) { k.bootLoader = true; }, 1007,
                     "Security Key Feedback Error", 1s, 300s,
                     "Warning: the controller came back in its boot loader (port sim:port1"}),
    [](const auto& info) {
      std::string name;
      for (const char* c = info.param.what; *c != 0; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

// A second controller of the same model, with the same identity, is plugged on
// another port while the first reboots: the cable moved to another port, as
// the station sees it. The station may take back only the unit on the port it
// left: one that never returns there fails the item, whatever else is on the
// bus, and the console says to put it back on the port it left.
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
    EXPECT_NE(run.console.find("Warning: no controller came back on the port it left (port sim:port1), "
                               "but one is on port sim:port2: a controller moved to another port must go "
                               "back to the port it left"),
              std::string::npos)
        << run.console;
    // Back on the bus for the next case, the first is connected again.
    second.core->unplug();
    controller.core->plug();
    ASSERT_TRUE(station->connect());
    device.set_RebootDevice(reboot::kIdle);
  }
}

// Other devices on the bus while the controller reboots say nothing of it: a
// keyboard plugged just after the request is no sign that the controller left
// or came back, and a unit on another port (one in its boot loader, or a second
// panel of the same model) is neither taken for it nor connected at all.
struct OtherDevice {
  const char* what;
  const char* profile;      // a simulated controller's profile, or nullptr for a keyboard
  bool pluggedAfterRequest;  // else plugged before the run
};

void PrintTo(const OtherDevice& c, std::ostream* out) { *out << c.what; }

struct OtherDeviceOnTheBus : ConnectDeviceTest, ::testing::WithParamInterface<OtherDevice> {
  // Plugs `core` 100 ms after the item asked for the reboot.
  void plugAfterTheRequest(std::shared_ptr<sim::Controller> core) {
    auto watch = std::make_shared<std::function<void()>>();
    *watch = [this, core, weak = std::weak_ptr<std::function<void()>>(watch)] {
      if (device.RebootDevice() == reboot::kRequested) {
        clock.callAt(clock.now() + 100ms, [core] { core->plug(); });
      } else if (auto again = weak.lock()) {
        clock.callAt(clock.now() + 10ms, [again] { (*again)(); });
      }
    };
    watches_.push_back(watch);
    clock.callAt(clock.now() + 10ms, [watch] { (*watch)(); });
  }
  std::vector<std::shared_ptr<std::function<void()>>> watches_;
};

TEST_P(OtherDeviceOnTheBus, LeavesTheResetToTheControllerThatLeft) {
  const OtherDevice& c = GetParam();
  std::shared_ptr<sim::Controller> core;
  std::shared_ptr<sim::LumivaneState> state;
  if (c.profile != nullptr) {
    sim::LumivaneController other = *sim::makeLumivaneController(c.profile);
    core = other.core;
    state = other.state;
  } else {
    sim::Profile keyboard;
    keyboard.name = "keyboard";
    keyboard.vendorId = 0x046D;
    keyboard.productId = 0xC52B;
    core = std::make_shared<sim::Controller>(keyboard);
  }
  core->unplug();
  host.addController(core);
  // A controller that takes a while to leave, so that what is plugged meanwhile
  // comes first, and a while to come back, so that the window searches the bus
  // several times while the other unit is on it alone.
  restartKnobs([](sim::RestartKnobs& k) {
    k.leave = 400ms;
    k.back = 12s;
  });
  if (c.pluggedAfterRequest) {
    plugAfterTheRequest(core);
  } else {
    core->plug();
  }
  const Run run = reset();
  EXPECT_EQ(run.state, t_TState::Pass) << run.console;
  EXPECT_EQ(run.code, 0u);
  EXPECT_EQ(device.m_HidTouch->portPath(), "sim:port1");
  if (state) {
    std::lock_guard lock(state->mutex);
    EXPECT_TRUE(state->commands.empty()) << "the unit on another port was connected";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, OtherDeviceOnTheBus,
    ::testing::Values(OtherDevice{"a keyboard plugged just after the request", nullptr, true},
                      OtherDevice{"a unit in its boot loader on another port", "recovery", false},
                      OtherDevice{"a second panel on another port", "S", false}),
    [](const auto& info) {
      std::string name;
      for (const char* c = info.param.what; *c != 0; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

// The panel swapped on the cable before the reset: the controller object's
// handles are dead, so the reset cannot be sent, and the removal held back
// from before the request is not this reboot's leaving.
TEST_F(ConnectDeviceTest, APanelSwappedBeforeTheResetFailsTheItem) {
  const auto swap = [this] {
    controller.core->unplug();
    {
      std::lock_guard lock(controller.state->mutex);
      controller.state->identity.hardwareId = 0x00BEEF01;
    }
    controller.core->plug();
  };
  ConnectDevice item(2, 0, "Reset Device", &device);
  station->attach(item);
  item.EventStartRun.add([&](TestItem&) { swap(); });
  station->runItem(item);
  EXPECT_EQ(item.getState(), t_TState::Fail) << item.getConsole();
  EXPECT_EQ(item.get_Errorcode(), 1009u) << item.getConsole();
  EXPECT_EQ(item.get_ErrorMsg(), "Enable Flash Error");
  std::lock_guard lock(controller.flash->mutex);
  EXPECT_EQ(controller.flash->resets, 0u) << "no reset reached the panel swapped in";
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
