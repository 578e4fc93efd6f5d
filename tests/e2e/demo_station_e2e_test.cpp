// The demo station as scripts/run-demo.sh lays it out (demo keys, every demo
// controller configuration, the demo settings and a shipped demo program), run
// in batch mode on simulated profiles.
#include <gtest/gtest.h>

#include <string>

#include "support/demo_station.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "tests/e2e/station_fixture.h"

namespace {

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
  testsupport::layOutDemoStation(dir.path(), c.program);

  const auto result = lv_e2e::runStation(dir.path(), c.hid, {std::string(c.program) + ".lvcf.encp", "MSG"});
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output.find("Device not found !"), std::string::npos) << result.output;
  const std::string log = testsupport::readText(dir / "stavlo_testlog.txt");
  EXPECT_EQ(log.rfind("##Batch File Start##\r\nRQX441X-Stavlo V1.0.8.3\r\n" + std::string(c.itemLine) + ", ", 0), 0u)
      << log;
  EXPECT_NE(log.find("\r\n" + std::string(c.verdict) + "\r\n##Batch File End##\r\n"), std::string::npos) << log;
}

void PrintTo(const DemoCase& c, std::ostream* out) { *out << c.hid << " " << c.program; }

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
