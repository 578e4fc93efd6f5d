// What every start of the station says for itself, whatever its options.
#include "station_fixture.h"

namespace {

using namespace lv_e2e;

// The station's standard error alone: its standard output goes to /dev/null.
platform::ProcessResult runForStandardError(const fs::path& station, const std::string& hid,
                                            const std::vector<std::string>& args) {
  std::vector<std::string> command{"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/null", LV_STATION_EXE};
  command.insert(command.end(), args.begin(), args.end());
  return runWithEnvironment({"LUMIVANE_HID=" + hid, "LUMIVANE_STATION_DIR=" + station.string()},
                            command, station, std::chrono::seconds(60));
}

class StationStart : public Station {};

// Without "MSG" or "DEBUG" the trace says nothing, yet nobody may take a
// simulated start for a real one: standard error says so every time.
TEST_F(StationStart, EveryStartOnTheSimulatedControllerSaysSoOnStandardError) {
  addConfiguration(kDemoConfig);
  addProgram("pass.lvcf", programXml("pass", {{"TouchPanel", "Use Global Reference Image"}}));
  const std::string said = "The controller is simulated (LUMIVANE_HID): no real panel is tested.";
  for (const char* hid : {"sim", "sim:none"}) {
    SCOPED_TRACE(hid);
    const auto result = runForStandardError(dir.path(), hid, {"pass.lvcf"});
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find(said + "\n"), std::string::npos) << result.output;
  }
  // Real controllers: none is plugged in here, and nothing says "simulated".
  const auto real = runForStandardError(dir.path(), "hidraw", {"pass.lvcf"});
  ASSERT_TRUE(real.started) << real.error;
  EXPECT_EQ(real.output.find("imulated"), std::string::npos) << real.output;
}

// The station holds its keys and the station password: it keeps itself out of
// core dumps before it reads them, and its trace says the system agreed.
TEST_F(StationStart, TheStationIsKeptOutOfCoreDumps) {
  addProgram("pass.lvcf", programXml("pass", {{"TouchPanel", "Use Global Reference Image"}}));
  const auto result = run("sim:none", {"pass.lvcf", "DEBUG"});
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_NE(result.output.find("The station is kept out of core dumps: its memory holds keys. - "),
            std::string::npos)
      << result.output;
}

}  // namespace
