// The controller pulled out at every report of a parameter programming that keeps
// the panel's calibration: never a PASS, and the calibration is either still in
// the parameter flash or in the copy the item names on its console.
#include <gtest/gtest.h>

#include "device/controller/controller_protocol.h"
#include "tests/engine/items/kept_file_reading.h"
#include "tests/engine/items/setup_config_fixture.h"

namespace testprogram::testitem::itemtest {
namespace {

constexpr std::uint16_t kFileGain = 0x0321;

std::optional<std::vector<std::uint8_t>> firstRefused(
    const std::vector<sim::Controller::LoggedReport>& log) {
  for (const auto& r : log)
    if (!r.accepted) return r.bytes;
  return std::nullopt;
}

// A vendor command (write-chunk report, code 0x84) starting touch processing or
// stopping the debug stream: its payload holds the command code and its value.
bool isClosingCommand(const std::vector<std::uint8_t>& report) {
  if (report.size() < 8 || report[0] != 8 || report[1] != 0x84) return false;
  const unsigned code = report[2] | (report[3] << 8);
  const unsigned value = report[4] | (report[5] << 8);
  return (code == lv_device::protocol::kCmdStartTouch && value == 255) ||
         (code == lv_device::protocol::kCmdDebugStream && value == 0);
}

TEST_F(SetupConfigTest, UnplugAtEveryReportPassesOnlyAVerifiedFlashAndLosesNoCalibration) {
  for (const std::uint32_t firmware : {0x13302178u, kNewWayFirmware}) {
    SCOPED_TRACE(firmware == kNewWayFirmware ? "new way" : "standard");
    bool passed = false;
    std::size_t copiesKept = 0;
    for (std::uint32_t report = 1; !passed && report < 5000; ++report) {
      fresh();
      setFirmware(firmware);
      calibratePanel();
      form.values["EDGE_GAIN_R1"] = kFileGain;
      const std::string name = file();
      auto program = item(0, name, SetupConfig::kOptionKeepCalibration);
      controller().core->unplugAtReport(report);
      program->Execute();
      if (controller().core->present()) {
        // The run was over before that report: this one must pass.
        EXPECT_EQ(program->getState(), t_TState::Pass) << program->getConsole();
        passed = true;
        continue;
      }
      SCOPED_TRACE("unplugged at report " + std::to_string(report));
      if (program->getState() == t_TState::Pass) {
        // Only once the flash had been read back and compared: the closing commands
        // that give the controller its touch processing and stop the debug stream.
        const auto sent = firstRefused(controller().core->log());
        ASSERT_TRUE(sent.has_value());
        EXPECT_TRUE(isClosingCommand(*sent)) << program->getConsole();
        EXPECT_EQ(lasting("EDGE_GAIN_R1"), kFileGain);
        EXPECT_EQ(controllerCalibration(), kPanelCalibration);
        continue;
      }
      EXPECT_NE(program->get_Errorcode(), 0u);
      const auto kept = keptByConsole(program->getConsole());
      for (const auto& [what, path] : kept) EXPECT_TRUE(std::filesystem::exists(path)) << what;
      if (controllerCalibration() == kPanelCalibration) continue;
      const auto copy = kept.find("The calibration before programming");
      ASSERT_NE(copy, kept.end()) << program->getConsole();
      EXPECT_EQ(copyValues(copy->second), kPanelCalibration);
      ++copiesKept;
    }
    EXPECT_TRUE(passed);
    // Some unplug came after the flash was erased, so the copy was needed.
    EXPECT_GT(copiesKept, 0u);
  }
}

}  // namespace
}  // namespace testprogram::testitem::itemtest
