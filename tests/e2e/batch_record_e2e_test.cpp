// Every batch run's record in the test log ends with its own verdict, through
// the executable on the simulated controller: a start that stops before its
// items, and a run whose Obx step fails, end ">> FAIL <<" with their reason,
// after a datalog whose last verdict was an earlier panel's pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/station_fixture.h"

namespace {

using lv_e2e::kDemoConfig;
using lv_e2e::keysWithout;
using lv_e2e::programXml;
using lv_e2e::Station;
namespace fs = std::filesystem;

constexpr const char* kEarlierPass = ">> PASS <<\r\n##Batch File End##\r\n";

// The last ">> PASS <<" or ">> FAIL <<" line of the log ("" when there is none).
std::string lastVerdict(const std::string& log) {
  std::istringstream in(log);
  std::string line, verdict;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == ">> PASS <<" || line == ">> FAIL <<") verdict = line;
  }
  return verdict;
}

struct StoppedStart {
  const char* name;
  const char* hid;
  // Spoils the station folder the way the row names.
  std::function<void(const fs::path&)> spoil;
  // What the record says stopped it, after its ">> FAIL <<", and what else
  // it says of why.
  std::string reason, alsoSays;
};

class BatchRecord : public Station {};

class BatchStartStops : public BatchRecord, public ::testing::WithParamInterface<StoppedStart> {};

void PrintTo(const StoppedStart& c, std::ostream* out) { *out << c.name; }

TEST_P(BatchStartStops, EndsItsRecordWithItsReasonAndFail) {
  const StoppedStart& c = GetParam();
  addConfiguration(kDemoConfig);
  addProgram("p.lvcf", programXml("p", {{"TouchPanel", "Use Global Reference Image", 11, 0, 0, ""}}));
  dir.write("stavlo_testlog.txt", kEarlierPass);
  c.spoil(dir.path());
  const auto result = run(c.hid, {"p.lvcf"});
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 1);
  const std::string log = datalog();
  EXPECT_EQ(lastVerdict(log), ">> FAIL <<") << log << result.output;
  const std::string record = log.substr(std::string(kEarlierPass).size());
  EXPECT_TRUE(record.starts_with("##Batch File Start##\r\nRQX441X-Stavlo V1.0.8.3\r\n")) << record;
  const auto verdict = record.find(">> FAIL <<\r\n" + c.reason + "\r\n");
  ASSERT_NE(verdict, std::string::npos) << record;
  EXPECT_NE(record.find(c.alsoSays, verdict), std::string::npos) << record;
  EXPECT_TRUE(record.ends_with("\r\n##Batch File End##\r\n")) << record;
  // No item ran.
  EXPECT_EQ(record.find(">>TouchPanel"), std::string::npos) << record;
}

INSTANTIATE_TEST_SUITE_P(
    Causes, BatchStartStops,
    ::testing::Values(
        StoppedStart{"no_controller", "sim:none", [](const fs::path&) {}, "Device not found !", ""},
        StoppedStart{"refused_firmware", "sim",
                     [](const fs::path& d) {
                       std::ofstream(d / "config.ini", std::ios::app) << "[DEVICE]\r\nRefusedFirmware=S1.3.30\r\n";
                     },
                     "Device not found !", "You have connected an unkown device"},
        StoppedStart{"configuration_file_that_does_not_load", "sim",
                     [](const fs::path& d) {
                       std::ofstream(d / "conf" / kDemoConfig, std::ios::trunc) << "not a configuration";
                     },
                     "Device not found !", std::string("/conf/") + kDemoConfig + ": "},
        StoppedStart{"keys_that_do_not_load", "sim",
                     [](const fs::path& d) {
                       std::ofstream(d / "keys.ini", std::ios::trunc) << keysWithout("ConfigFile");
                     },
                     "Device not found !", "keys.ini: [ConfigFile] Key is missing"},
        StoppedStart{"damaged_program_file", "sim",
                     [](const fs::path& d) {
                       std::ofstream(d / "p.lvcf.encp", std::ios::trunc) << "not a program";
                     },
                     "Warning: Decode Psw File is Fail !!", "p.lvcf.encp"}),
    [](const auto& info) { return std::string(info.param.name); });

// After a passing run, a run whose Obx step fails leaves its FAIL as the log's
// last verdict.
TEST_F(BatchRecord, AnObxStepThatFailsAfterAPassingRunEndsTheLogFail) {
  addConfiguration(kDemoConfig);
  addProgram("p.lvcf", programXml("p", {{"TouchPanel", "Use Global Reference Image", 11, 0, 0, ""}}));
  fs::copy_file(LV_RQX_STANDIN, dir / "RQX_LV");
  dir.write("image.obx", "an Obx image");
  dir.write("config.ini", testsupport::readText(dir / "config.ini") +
                              "[RQX_LV]\r\nUseRqxLv=True\r\nRqxLvName=RQX_LV\r\nObxFileName=image.obx\r\n");
  const auto passing = run("sim", {"p.lvcf"});
  ASSERT_TRUE(passing.started) << passing.error;
  ASSERT_EQ(lastVerdict(datalog()), ">> PASS <<") << datalog() << passing.output;
  ASSERT_NE(datalog().find(">>Update Obx Pass. "), std::string::npos) << datalog();

  dir.write("standin.ini", "log=fail\n");
  const auto failing = run("sim", {"p.lvcf"});
  ASSERT_TRUE(failing.started) << failing.error;
  EXPECT_EQ(failing.exitCode, 1);
  const std::string log = datalog();
  const auto second = log.rfind("##Batch File Start##");
  ASSERT_NE(second, std::string::npos) << log;
  const std::string record = log.substr(second);
  EXPECT_NE(record.find(">>Update Obx Fail. "), std::string::npos) << record;
  EXPECT_EQ(lastVerdict(log), ">> FAIL <<") << log << failing.output;
  EXPECT_TRUE(record.ends_with(">> FAIL <<\r\nUpdate Obx Fail.\r\n##Batch File End##\r\n")) << record;
}

}  // namespace
