// The README's demo command, scripts/run-demo.sh, on the built station and the
// simulated controller: it ends with 0 only when the station logged the verdict
// the chosen demo expects, and otherwise names the reason on its last line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "tests/e2e/station_fixture.h"

namespace {

namespace fs = std::filesystem;
using lv_e2e::kSource;

struct DemoScript : ::testing::Test {
  TempDir dir;

  // scripts/run-demo.sh `args` on the station of this build, in a station folder
  // of the test's own; `environment` adds NAME=value entries.
  platform::ProcessResult run(const std::vector<std::string>& args,
                              const std::vector<std::string>& environment = {}) {
    std::vector<std::string> settings{"LV_BUILD_DIR=" + fs::path(LV_STATION_EXE).parent_path().string(),
                                      "LV_DEMO_STATION=" + (dir / "station").string(),
                                      "XDG_RUNTIME_DIR=" + dir.path().string()};
    settings.insert(settings.end(), environment.begin(), environment.end());
    std::vector<std::string> command{"bash", (kSource / "scripts/run-demo.sh").string()};
    command.insert(command.end(), args.begin(), args.end());
    return lv_e2e::runWithEnvironment(settings, command, dir.path(), std::chrono::seconds(100));
  }
  std::string datalog() const { return testsupport::readText(dir / "station/stavlo_testlog.txt"); }
};

std::string lastLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const auto at = text.rfind('\n');
  return at == std::string::npos ? text : text.substr(at + 1);
}

// The README's command as it stands: the production program, at 1 ms per report.
TEST_F(DemoScript, TheProductionDemoRunsEveryStepToItsPassAndEndsWithZero) {
  const auto result = run({});
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(lastLine(result.output), "run-demo: production ended in >> PASS <<, as it should");
  const std::string log = datalog();
  std::size_t at = 0;
  for (const char* line : {
           "##Batch File Start##\r\n",
           ">>DeviceInfo, Check FWID, PASS, 0000, (null), ",
           ">>ProgFlash, Program Firmware, PASS, 0000, (null), ",
           // The panel's calibration is kept through the parameter file.
           "CALIBRATION_A00(H)=4000 (4000)\r\n",
           ">>SetupConfig, Program Flash (XMLS), PASS, 0000, (null), ",
           ">>ConnectDevice, Reset Device, PASS, 0000, (null), ",
           ">>TouchPanel, Use Global Reference Image, PASS, 0000, (null), ",
           "\r\n>> PASS <<\r\n##Batch File End##\r\n",
       }) {
    const auto found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "in order: " << line << "\n" << log << result.output;
    at = found;
  }
  // Progress on the console as the run goes.
  for (const char* step : {"ProgFlash::Execute()", "SetupConfig::Execute()", "ConnectDevice::Execute()"})
    EXPECT_NE(result.output.find(step), std::string::npos) << step;
}

struct ScriptCase {
  const char* what;
  std::vector<std::string> args;
  std::vector<std::string> environment;
  int exitCode;
  const char* lastLine;
};

void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.what; }

class DemoScriptEnds : public DemoScript, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(DemoScriptEnds, WithTheVerdictItExpectsOrAReason) {
  const ScriptCase& c = GetParam();
  const auto result = run(c.args, c.environment);
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
  EXPECT_EQ(lastLine(result.output), c.lastLine) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    Demos, DemoScriptEnds,
    ::testing::Values(
        ScriptCase{"pass", {"demo_pass"}, {}, 0, "run-demo: demo_pass ended in >> PASS <<, as it should"},
        // The fail demo is right when the station logs its FAIL.
        ScriptCase{"fail", {"demo_fail"}, {}, 0, "run-demo: demo_fail ended in >> FAIL <<, as it should"},
        ScriptCase{"another_verdict",
                   {"demo_pass"},
                   {"LUMIVANE_HID=sim:T"},
                   1,
                   "run-demo: demo_pass expects >> PASS <<, the test log says >> FAIL <<"},
        ScriptCase{"no_controller",
                   {"demo_pass"},
                   {"LUMIVANE_HID=sim:none"},
                   1,
                   "run-demo: demo_pass expects >> PASS <<, the test log says >> FAIL <<"},
        ScriptCase{"unknown_demo",
                   {"demo_other"},
                   {},
                   1,
                   "run-demo: no demo program 'demo_other'; the demos are production, demo_pass and demo_fail"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
