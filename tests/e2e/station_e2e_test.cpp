// The station executable end to end on the simulated controller: each test makes
// a private station folder (keys, configuration files, config.ini, a program)
// and starts lumivane-station in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "tests/e2e/station_fixture.h"
#include "ui/core/program_file_scrambling.h"

namespace {

using lv_e2e::kDemoConfig;
using lv_e2e::kSource;
using lv_e2e::programXml;
using lv_e2e::readAll;
using lv_e2e::Station;
namespace fs = std::filesystem;

std::string program(const std::string& name, int lowLimit) {
  return programXml(name, {{"NoiseTest", "ADC Level - Min", 0, double(lowLimit), 0, "0;0;0"}});
}

// A program whose one item the station runs in full: the global reference image
// of the touch-panel kind, taken from one raw frame of the simulated panel.
std::string referenceImageProgram(const std::string& name) {
  return programXml(name, {{"TouchPanel", "Use Global Reference Image", 11, 0, 0, ""}});
}

TEST_F(Station, NoControllerGivesDeviceNotFoundExitOneAndNoDatalogLine) {
  addConfiguration(kDemoConfig);
  addProgram("p.lvcf", program("p", 0));
  const auto result = run("sim:none", {"p.lvcf", "MSG"});
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("Device not found !"), std::string::npos) << result.output;
  EXPECT_EQ(datalog(), "");
}

TEST_F(Station, RecoveryModeProceedsToTheRun) {
  // The boot loader's identity 0x13302FFE takes the newest file at or below revision 0xFFF.
  addConfiguration(kDemoConfig);
  addProgram("p.lvcf", program("p", 0));
  const auto result = run("sim:recovery", {"p.lvcf.encp", "MSG"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("Enter the recovery mode !"), std::string::npos) << result.output;
  EXPECT_NE(datalog().find("##Batch File Start##"), std::string::npos);
}

TEST_F(Station, FailingProgramLeavesItsFailVerdictAndExitsOne) {
  addConfiguration(kDemoConfig);
  addProgram("fail.lvcf", program("fail", 65535));
  const auto result = run("sim", {"fail.lvcf"});
  EXPECT_EQ(result.exitCode, 1);
  const std::string log = datalog();
  EXPECT_EQ(log.rfind("##Batch File Start##\r\nRQX441X-Stavlo V1.0.8.3\r\n", 0), 0u) << log;
  EXPECT_NE(log.find(">>NoiseTest, ADC Level - Min, FAIL, "), std::string::npos) << log;
  EXPECT_NE(log.find(">> FAIL <<"), std::string::npos) << log;
  EXPECT_NE(log.find("##Batch File End##"), std::string::npos) << log;
}

TEST_F(Station, PassingProgramLeavesItsPassVerdict) {
  addConfiguration(kDemoConfig);
  addProgram("pass.lvcf", referenceImageProgram("pass"));
  const auto result = run("sim", {"pass.lvcf", "NOSTOP"});
  EXPECT_EQ(result.exitCode, 1);
  const std::string log = datalog();
  EXPECT_EQ(log.rfind("##Batch File Start##\r\nRQX441X-Stavlo V1.0.8.3\r\n", 0), 0u) << log;
  EXPECT_NE(log.find(">>TouchPanel, Use Global Reference Image, PASS, 0000, (null), "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\r\n>> PASS <<\r\n##Batch File End##"), std::string::npos) << log;
}

TEST_F(Station, ConfigurationFileOfTheNearestLowerRevisionServes) {
  struct Case {
    std::vector<std::string> files;
    bool connects;
  };
  const std::vector<Case> table{
      {{kDemoConfig}, true},
      {{"Config-321921399"}, true},   // revision 0x177 for firmware revision 0x178
      {{"Config-321921401"}, false},  // only a newer revision: none serves
      {{}, false},
  };
  addProgram("p.lvcf", program("p", 65535));
  for (const auto& c : table) {
    fs::remove_all(dir / "conf");
    fs::create_directories(dir / "conf");
    fs::remove(dir / "stavlo_testlog.txt");
    for (const auto& f : c.files) addConfiguration(f);
    const auto result = run("sim", {"p.lvcf", "MSG"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output.find("Device not found !") == std::string::npos, c.connects)
        << (c.files.empty() ? "none" : c.files[0]) << "\n" << result.output;
    EXPECT_EQ(datalog().find("##Batch File Start##") != std::string::npos, c.connects);
  }
}

TEST_F(Station, ANamedProgramLeavesTheUsersFilesAsTheyWere) {
  addConfiguration(kDemoConfig);
  addProgram("prog.lvcf", program("prog", 65535));
  dir.write("prog.lvcf", "the user's own plain program");
  dir.write("prog.lvcf.enc", "the user's own file");
  run("sim", {"prog.lvcf"});
  EXPECT_EQ(readAll(dir / "prog.lvcf"), "the user's own plain program");
  EXPECT_EQ(readAll(dir / "prog.lvcf.enc"), "the user's own file");
  EXPECT_TRUE(fs::exists(dir / "prog.lvcf.encp"));
}

TEST(DemoPrograms, ShippedProgramFilesHoldTheirSource) {
  const auto keys = platform::Keys::fromFile(kSource / "data/keys.ini");
  platform::ScopedKeys scoped(keys);
  for (const char* name : {"demo_pass.lvcf", "demo_fail.lvcf"}) {
    const auto content =
        LumivaneGUI::ReadProgramFile((kSource / "data/programs" / name).string() + ".encp");
    ASSERT_TRUE(content.has_value()) << name;
    const std::string plain(content->plain.begin(), content->plain.end());
    EXPECT_EQ(plain, readAll(kSource / "data/programs" / (std::string(name) + ".xml"))) << name;
  }
}

}  // namespace
