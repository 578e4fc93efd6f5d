// The controller pulled out at every report of a parameter programming that keeps
// the panel's calibration: never a PASS, and the calibration is either still in
// the parameter flash or in the copy the item names on its console.
#include <gtest/gtest.h>

#include <map>

#include "device/controller/controller_protocol.h"
#include "engine/parameter_files/xml_parameter_file.h"
#include "engine/parameter_files/xmls_codec.h"
#include "tests/engine/items/setup_config_fixture.h"

namespace testprogram::testitem::itemtest {
namespace {

// The files the console says it kept, by what it kept them for.
std::map<std::string, std::string> keptByConsole(const std::string& console) {
  std::map<std::string, std::string> kept;
  const std::string head = "Warning: ", middle = " stays in ", end = "\r\n";
  for (std::size_t at = console.find(head); at != std::string::npos;
       at = console.find(head, at + 1)) {
    const std::size_t stays = console.find(middle, at);
    const std::size_t stop = console.find(end, at);
    if (stays == std::string::npos || stop == std::string::npos || stays > stop) continue;
    const std::size_t what = at + head.size(), path = stays + middle.size();
    kept[console.substr(what, stays - what)] = console.substr(path, stop - path);
  }
  return kept;
}

// The six values of a calibration copy, read apart from the item.
std::optional<CalibrationValues> copyValues(const std::string& path) {
  const auto plain = decrypt_XMLSFile(path);
  if (!plain) return std::nullopt;
  const auto read = readParameterDocument(plain.value(), ReaderContext{1, false});
  const auto* image = std::get_if<XXMLSTRUCT>(&read);
  if (image == nullptr || image->params.size() != kCalibrationNames.size()) return std::nullopt;
  CalibrationValues values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (image->params[i].Name != kCalibrationNames[i]) return std::nullopt;
    values[i] = static_cast<std::int16_t>(std::stoul(image->params[i].Data, nullptr, 16));
  }
  return values;
}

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
