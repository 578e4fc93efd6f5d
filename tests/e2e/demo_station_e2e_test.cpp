// The demo station as scripts/run-demo.sh lays it out (demo keys, every demo
// controller configuration, the demo settings and a shipped demo program), run
// in batch mode on simulated profiles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = LV_SOURCE_DIR;

struct DemoCase {
  const char* hid;
  const char* program;
  const char* itemLine;  // the item's report line, without its time stamp
  const char* verdict;
};

class DemoStation : public ::testing::TestWithParam<DemoCase> {};

TEST_P(DemoStation, BatchRunOfAShippedProgramReachesItsItem) {
  const DemoCase c = GetParam();
  TempDir dir;
  fs::copy_file(kSource / "data/keys.ini", dir / "keys.ini");
  fs::copy(kSource / "data/conf", dir / "conf");
  fs::copy_file(kSource / "data/programs/demo_config.ini", dir / "config.ini");
  const std::string program = std::string(c.program) + ".lvcf.encp";
  fs::copy_file(kSource / "data/programs" / program, dir / program);

  const std::vector<std::string> argv{"/usr/bin/env", "LUMIVANE_HID=" + std::string(c.hid),
                                      "LUMIVANE_STATION_DIR=" + dir.path().string(),
                                      "QT_QPA_PLATFORM=offscreen", LV_STATION_EXE, program, "MSG"};
  const auto result = platform::runProcess(argv, dir.path(), std::chrono::seconds(60));
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output.find("Device not found !"), std::string::npos) << result.output;

  std::ifstream in(dir / "stavlo_testlog.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  EXPECT_EQ(log.rfind("##Batch File Start##\r\nRQX441X-Stavlo V1.0.8.3\r\n" + std::string(c.itemLine) + ", ", 0), 0u)
      << log;
  EXPECT_NE(log.find("\r\n" + std::string(c.verdict) + "\r\n##Batch File End##\r\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, DemoStation,
    ::testing::Values(
        DemoCase{"sim", "demo_pass", ">>TouchPanel, Use Global Reference Image, PASS, 0000, (null)", ">> PASS <<"},
        DemoCase{"sim", "demo_fail",
                 ">>NoiseTest, ADC Level - Min, FAIL, 1099, NoiseTest \"ADC Level - Min\" is not available on this "
                 "station",
                 ">> FAIL <<"},
        // Types T and R connect with their own files and stream their parameter
        // image; the items serve type S only.
        DemoCase{"sim:T", "demo_pass",
                 ">>TouchPanel, Use Global Reference Image, FAIL, 1008, Not support this model", ">> FAIL <<"},
        DemoCase{"sim:R", "demo_pass",
                 ">>TouchPanel, Use Global Reference Image, FAIL, 1008, Not support this model", ">> FAIL <<"}),
    [](const auto& info) {
      std::string name = std::string(info.param.hid) + "_" + info.param.program;
      for (char& ch : name)
        if (ch == ':') ch = '_';
      return name;
    });

}  // namespace
