// The parameter-file item's option 1: program, then reboot the controller and
// wait for the main window to have it back, in both sequences.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/items/setup_config.h"
#include "support/scoped_env.h"
#include "tests/engine/items/item_fixture.h"
#include "tests/engine/items/parameter_file_maker.h"
#include "tests/engine/station_fixture.h"

namespace testprogram::testitem {
namespace {

using namespace std::chrono_literals;
namespace reboot = lv_device::reboot;

struct SetupConfigRebootTest : testsupport::StationFixture {
  void SetUp() override {
    StationFixture::SetUp();
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
  }
  // Programs a file of the connected table with EDGE_GAIN_R1 = 0x0123 and option 1.
  std::unique_ptr<SetupConfig> programWithReboot(std::uint32_t subType) {
    itemtest::FileForm form;
    form.values["EDGE_GAIN_R1"] = 0x0123;
    form.random["Serial Number"] = "4711";
    dir.write("panel.xml", itemtest::ParameterFileXml(device, form));
    auto item = std::make_unique<SetupConfig>(subType, 0, "parameters", &device);
    item->set_StrValue("panel.xml");
    item->set_LowLimit(SetupConfig::kOptionReboot);
    station->attach(*item);
    item->EventStopRun.add([this](TestItem&) { stateAtStop = device.RebootDevice(); });
    return item;
  }
  ScopedEnv privateRoot{"XDG_RUNTIME_DIR", (dir.path() / "run").string()};
  std::int32_t stateAtStop = -1;
};

TEST_F(SetupConfigRebootTest, BothSequencesRebootAndPass) {
  for (const std::uint32_t subType : {0u, 3u}) {
    SCOPED_TRACE(subType);
    auto item = programWithReboot(subType);
    station->runItem(*item);
    EXPECT_EQ(item->getState(), t_TState::Pass) << item->getConsole();
    EXPECT_NE(item->getConsole().find("Please wait while watchdog counter expires ...\r\n"
                                      "Please wait while device reset ...\r\n"),
              std::string::npos);
    EXPECT_EQ(stateAtStop, reboot::kIdle);
    EXPECT_TRUE(device.DeviceBootReady());
  }
  std::lock_guard lock(controller.flash->mutex);
  EXPECT_EQ(controller.flash->resets, 2u);
}

TEST_F(SetupConfigRebootTest, ControllerThatNeverReturnsFailsAfterThirtyOnePolls) {
  restartKnobs([](sim::RestartKnobs& k) { k.neverReturn = true; });
  auto item = programWithReboot(0);
  const auto started = clock.now();
  station->runItem(*item);
  EXPECT_EQ(item->getState(), t_TState::Fail);
  EXPECT_EQ(item->get_Errorcode(), 1813u);
  EXPECT_EQ(item->get_ErrorMsg(), "Timeout to Reboot Device");
  EXPECT_GE(clock.now() - started, 1000ms + 31 * 2000ms);
  EXPECT_EQ(stateAtStop, reboot::kIdle);
}

// Back in its boot loader the controller runs no firmware, whichever sequence
// (sub-type 0, or 3) asked for the reboot: the item fails and says what came back.
struct BackInItsBootLoader : SetupConfigRebootTest, ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(BackInItsBootLoader, FailsTheItemNamingWhatCameBack) {
  restartKnobs([](sim::RestartKnobs& k) { k.bootLoader = true; });
  auto item = programWithReboot(GetParam());
  station->runItem(*item);
  EXPECT_EQ(item->getState(), t_TState::Fail) << item->getConsole();
  EXPECT_EQ(item->get_Errorcode(), 1834u);
  EXPECT_EQ(item->get_ErrorMsg(), "Security Key Feedback Error");
  EXPECT_NE(item->getConsole().find("Warning: the controller came back in its boot loader (port sim:port1"),
            std::string::npos)
      << item->getConsole();
  EXPECT_EQ(stateAtStop, reboot::kIdle);
}

INSTANTIATE_TEST_SUITE_P(Sequences, BackInItsBootLoader, ::testing::Values(0u, 3u),
                         [](const auto& info) { return "SubType" + std::to_string(info.param); });

// A reboot counts only once the controller has left: one that ignores the
// reset still works with what it held, and with option 1 the item skips the
// reload and trusts the reboot, so a flash that kept nothing would pass.
struct NoLeaving {
  const char* what;
  bool writeNotKept;
};

void PrintTo(const NoLeaving& c, std::ostream* out) { *out << c.what; }

struct ControllerThatNeverLeaves : SetupConfigRebootTest, ::testing::WithParamInterface<NoLeaving> {};

TEST_P(ControllerThatNeverLeaves, FailsTheItemAfterTheLeaveWait) {
  restartKnobs([](sim::RestartKnobs& k) { k.neverLeave = true; });
  {
    std::lock_guard lock(controller.parameters->mutex);
    controller.parameters->writeNotKept = GetParam().writeNotKept;
  }
  // Firmware S1.3.30 (r375) programs the new way: option 1 reboots in place of the reload.
  device.set_firmwareId(0x13302177);
  auto item = programWithReboot(0);
  station->runItem(*item);
  EXPECT_EQ(item->getState(), t_TState::Fail) << item->getConsole();
  EXPECT_EQ(item->get_Errorcode(), 1813u);
  EXPECT_EQ(item->get_ErrorMsg(), "Timeout to Reset Device");
  EXPECT_EQ(item->getConsole().find("Check boot sector ..."), std::string::npos) << "the new way";
  EXPECT_NE(item->getConsole().find("Warning: the controller did not leave the bus after the reset !!"),
            std::string::npos)
      << item->getConsole();
  EXPECT_EQ(stateAtStop, reboot::kIdle);
}

INSTANTIATE_TEST_SUITE_P(Cases, ControllerThatNeverLeaves,
                         ::testing::Values(NoLeaving{"ignores the reset", false},
                                           NoLeaving{"ignores the reset and kept nothing", true}),
                         [](const auto& info) { return info.param.writeNotKept ? "KeptNothing" : "KeptTheWrite"; });

using NewWayCheckTest = itemtest::ItemFixture;

// The window's connection refuses what the controller check refuses, so the
// check after the return fails only when the refusal came in between; the
// window's reboot states are played on the clock here.
TEST_F(NewWayCheckTest, ControllerCheckAfterTheReturnMustAnswerOne) {
  lv_device::LumivaneDevice& dev = device();
  dev.set_firmwareId(0x13302177);
  itemtest::FileForm form;
  form.random["Serial Number"] = "4711";
  dir.write("station/panel.xml", itemtest::ParameterFileXml(dev, form));
  // The controller leaves once asked (the window's 12), wherever the item is then.
  for (std::chrono::milliseconds at = 1s; at < 20s; at += 500ms) {
    clock.callAt(clock.now() + at, [&dev] {
      if (dev.RebootDevice() == reboot::kRequested) dev.set_RebootDevice(reboot::kDeviceGone);
    });
  }
  clock.callAt(clock.now() + 20s, [&dev] {
    dev.m_RefusedFirmwareText.set("S1.3.30");
    dev.set_RebootDevice(reboot::kDeviceBack);
  });
  SetupConfig item(0, 0, "parameters", &dev);
  item.set_StrValue("panel.xml");
  item.set_LowLimit(SetupConfig::kOptionReboot);
  item.Execute();
  EXPECT_EQ(item.getState(), t_TState::Fail) << item.getConsole();
  EXPECT_EQ(item.get_Errorcode(), 1834u);
  EXPECT_EQ(item.get_ErrorMsg(), "Security Key Feedback Error");
  EXPECT_EQ(dev.RebootDevice(), reboot::kIdle);
}

}  // namespace
}  // namespace testprogram::testitem
