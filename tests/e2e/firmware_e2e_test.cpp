// The firmware item's external image update and the controller check through
// the executable on the simulated controller: an update passes only once the
// controller came back to the station, and the refused firmware of config.ini
// is refused at connection.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/station_fixture.h"

namespace {

using lv_e2e::kDemoConfig;
using lv_e2e::programXml;
using lv_e2e::Station;
namespace fs = std::filesystem;

struct ImageUpdate : Station {
  void SetUp() override {
    Station::SetUp();
    addConfiguration(kDemoConfig);
    fs::copy_file(LV_RQX_STANDIN, dir / "RQX_LV");
    dir.write("image.obx", "an Obx image");
    addProgram("obx.lvcf", programXml("obx", {{"ProgFlash", "Update Obx", 2, 0, 0, "RQX_LV;image.obx;0"}}));
  }
};

TEST_F(ImageUpdate, PassesWhenTheControllerComesBack) {
  const auto result = run("sim", {"obx.lvcf", "MSG"});
  ASSERT_TRUE(result.started) << result.error;
  const std::string log = datalog();
  EXPECT_NE(log.find(">>ProgFlash, Update Obx, PASS, 0000, (null), "), std::string::npos) << log << result.output;
  EXPECT_NE(log.find("\r\n>> PASS <<\r\n"), std::string::npos) << log;
}

TEST_F(ImageUpdate, FailsWithACodeWhenTheToolLeavesTheControllerAway) {
  // The stand-in's verdict is a pass; the controller leaves once the station lets
  // it go for the tool, and never comes back (the window tries 31 times, one
  // second apart, on the real clock).
  const auto result = run("sim:Sgone", {"obx.lvcf", "MSG"});
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 1);
  const std::string log = datalog();
  EXPECT_NE(log.find(">>ProgFlash, Update Obx, FAIL, 1933, Timeout to Reconnect Device, "), std::string::npos)
      << log;
  EXPECT_NE(log.find("\r\n>> FAIL <<\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(">> PASS <<"), std::string::npos) << log;
}

// A reset counts only when the unit that left comes back, running firmware:
// another panel swapped onto the same port, or the controller back in its
// boot loader, fails the run.
struct ResetReturn {
  const char* profile;
  const char* itemLine;
};

void PrintTo(const ResetReturn& c, std::ostream* out) { *out << c.profile; }

struct ResetThroughTheStation : Station, ::testing::WithParamInterface<ResetReturn> {};

TEST_P(ResetThroughTheStation, EndsFailWithTheItemsCode) {
  const ResetReturn& c = GetParam();
  addConfiguration(kDemoConfig);
  dir.write("config.ini", "[Connection]\r\nMakerVID1=29BD\r\nFastConnection=True\r\nConnectionDelay=10\r\n"
                          "[Test]\r\nDPT=False\r\n");
  addProgram("reset.lvcf", programXml("reset", {{"ConnectDevice", "Reset Device", 2, 0, 1, ""}}));
  const auto result = run(c.profile, {"reset.lvcf", "MSG"});
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 1);
  const std::string log = datalog();
  EXPECT_NE(log.find(c.itemLine), std::string::npos) << log << result.output;
  EXPECT_NE(log.find("\r\n>> FAIL <<\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(">> PASS <<"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Returns, ResetThroughTheStation,
    ::testing::Values(ResetReturn{"sim:Sswap", ">>ConnectDevice, Reset Device, FAIL, 1010, Another Device Came Back, "},
                      ResetReturn{"sim:Sboot", ">>ConnectDevice, Reset Device, FAIL, 1007, Security Key Feedback Error, "}),
    [](const auto& info) { return std::string(info.param.profile).substr(4); });

TEST_F(Station, TheRefusedFirmwareOfTheSettingsIsNotServed) {
  addConfiguration(kDemoConfig);
  addProgram("p.lvcf", programXml("p", {{"NoiseTest", "ADC Level - Min", 0, 0, 0, "0;0;0"}}));
  // The simulated controller runs firmware S1.3.30 (r376).
  dir.write("config.ini", "[Connection]\r\nMakerVID1=29BD\r\nFastConnection=True\r\nConnectionDelay=10\r\n"
                          "[Test]\r\nDPT=False\r\n[DEVICE]\r\nRefusedFirmware=S1.3.30\r\n");
  const auto result = run("sim", {"p.lvcf", "MSG"});
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("Device not found !"), std::string::npos) << result.output;
  // No run on a refused controller: its record ends with the reason and FAIL.
  EXPECT_EQ(datalog().find(">>NoiseTest"), std::string::npos) << datalog();
  EXPECT_NE(datalog().find(">> FAIL <<\r\nDevice not found !\r\n"), std::string::npos) << datalog();
}

}  // namespace
