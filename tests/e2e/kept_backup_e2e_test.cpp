// A panel's parameter-flash backup through the executable on the simulated
// controller: a firmware run killed by its process id leaves the backup in the
// kept folder and never a pass; the next run on that panel names the backup at
// start-up, erases nothing and fails naming it; a parameter-file item naming
// the file puts it back. A parameter-file run killed so never passes either,
// and the calibration copy it kept is named at the next start.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/station_fixture.h"

namespace {

using lv_e2e::kDemoConfig;
using lv_e2e::kSource;
using lv_e2e::programXml;
using lv_e2e::Station;
namespace fs = std::filesystem;

// When the first run is killed: a shell condition, tested in the station folder
// while the station runs with its output in first-run.txt.
struct KillCase {
  const char* what;
  const char* condition;
};
std::ostream& operator<<(std::ostream& out, const KillCase& c) { return out << c.what; }

struct KeptBackup : Station, ::testing::WithParamInterface<KillCase> {
  void SetUp() override {
    Station::SetUp();
    addConfiguration(kDemoConfig);
    for (const char* name : {"production_fw.bin", "production_fw.bin.sig"})
      fs::copy_file(kSource / "data/programs" / name, dir / name);
    // Backup, programming, reboot and restore.
    addProgram("fw.lvcf", programXml("fw", {{"ProgFlash", "Program Firmware", 0, 0, 2, "production_fw.bin"}}));
  }

  // lumivane-station on fw.lvcf, killed by its process id (SIGKILL, as a power cut
  // leaves it) once `condition` holds; the shell's answer is 0 when it was killed.
  platform::ProcessResult runKilledWhen(const std::string& condition, const std::string& program = "fw.lvcf") {
    const TempDir runtime;
    const std::string script =
        "\"$0\" " + program + " MSG > first-run.txt 2>&1 &\n"
        "pid=$!\n"
        "i=0\n"
        "until " + condition + "; do\n"
        "  kill -0 $pid 2>/dev/null || exit 3\n"
        "  i=$((i+1)); [ $i -gt 5000 ] && exit 4\n"
        "  sleep 0.01\n"
        "done\n"
        "kill -9 $pid\n"
        "wait $pid\n"
        "exit 0\n";
    return lv_e2e::runWithEnvironment(
        {"LUMIVANE_HID=sim", "LUMIVANE_STATION_DIR=" + dir.path().string(),
         "XDG_RUNTIME_DIR=" + runtime.path().string(), "LUMIVANE_SIM_REPORT_MS=1"},
        {"/bin/sh", "-c", script, LV_STATION_EXE}, dir.path(), std::chrono::seconds(90));
  }

  // The finished files only: a file is written beside its name as "<name>.<hex>.part"
  // and renamed once whole, so a run killed mid-write leaves no file of that name.
  std::vector<fs::path> keptFiles(const std::string& prefix) const {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir / "kept", ec)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(prefix) && name.ends_with(".xmls")) found.push_back(entry.path());
    }
    return found;
  }
  std::vector<fs::path> keptBackups() const { return keptFiles("param-fw-"); }
};

TEST_P(KeptBackup, IsNotPassedOverByTheNextRunWhichNamesIt) {
  const KillCase& c = GetParam();
  const auto killed = runKilledWhen(c.condition);
  ASSERT_TRUE(killed.started) << killed.error;
  ASSERT_EQ(killed.exitCode, 0) << "killed while it ran: " << killed.output
                                << testsupport::readText(dir / "first-run.txt");
  EXPECT_EQ(datalog().find(">> PASS <<"), std::string::npos) << datalog();
  const auto kept = keptBackups();
  ASSERT_EQ(kept.size(), 1u) << "the panel's parameters in a kept file";

  const auto next = run("sim", {"fw.lvcf", "MSG"});
  ASSERT_TRUE(next.started) << next.error;
  EXPECT_EQ(next.exitCode, 1);
  EXPECT_NE(next.output.find("Warning: the parameter-flash backup " + kept[0].string() + " was never restored"),
            std::string::npos)
      << "named at start-up: " << next.output;
  const std::string log = datalog();
  EXPECT_NE(log.find(">>ProgFlash, Program Firmware, FAIL, 1935, Unrestored PFlash Backup " +
                     kept[0].filename().string()),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Unrestored PFlash Backup " + kept[0].string() + ": put it back with a SetupConfig item"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find(">> PASS <<"), std::string::npos) << log;
  EXPECT_EQ(keptBackups(), kept) << "the backup stays, and no other is made";
}

INSTANTIATE_TEST_SUITE_P(
    KillTable, KeptBackup,
    ::testing::Values(KillCase{"once the backup is written",
                               "ls kept 2>/dev/null | grep -q '^param-fw-.*\\.xmls$'"},
                      KillCase{"mid-restore", "grep -q 'TestItem::RestoreConfig()' first-run.txt"}),
    [](const auto& info) { return std::string(info.index == 0 ? "AfterTheBackup" : "MidRestore"); });

// The parameter-file item keeping the panel's calibration, killed: never a
// pass, and the calibration copy stays and is named when the station starts.
struct KilledParameterFileRun : KeptBackup {};

TEST_P(KilledParameterFileRun, NeverPassesAndItsCalibrationCopyIsNamedAtTheNextStart) {
  fs::copy_file(kSource / "data/programs/production_panel.xmls", dir / "production_panel.xmls");
  addProgram("panel.lvcf",
             programXml("panel", {{"SetupConfig", "Program Flash (XMLS)", 0, 2, 0, "production_panel.xmls"}}));
  const auto killed = runKilledWhen(GetParam().condition, "panel.lvcf");
  ASSERT_TRUE(killed.started) << killed.error;
  ASSERT_EQ(killed.exitCode, 0) << "killed while it ran: " << killed.output
                                << testsupport::readText(dir / "first-run.txt");
  EXPECT_EQ(datalog().find(">> PASS <<"), std::string::npos) << datalog();
  const auto copies = keptFiles("calibration-");
  ASSERT_EQ(copies.size(), 1u) << "the panel's calibration in a kept file";

  // Any program: the copies are named before it runs.
  addProgram("p.lvcf", programXml("p", {{"NoiseTest", "ADC Level - Min", 0, 0, 0, "0;0;0"}}));
  const auto next = run("sim", {"p.lvcf", "MSG"});
  ASSERT_TRUE(next.started) << next.error;
  EXPECT_NE(next.output.find("Warning: the calibration copy " + copies[0].string() + " is kept"), std::string::npos)
      << next.output;
}

INSTANTIATE_TEST_SUITE_P(
    KillTable, KilledParameterFileRun,
    ::testing::Values(KillCase{"once the copy is written",
                               "ls kept 2>/dev/null | grep -q '^calibration-.*\\.xmls$'"},
                      KillCase{"while it compares", "grep -q 'Comparing XML file' first-run.txt"}),
    [](const auto& info) { return std::string(info.index == 0 ? "AfterTheCopy" : "WhileItCompares"); });

TEST_F(KeptBackup, AParameterFileItemNamingItPutsItBack) {
  const auto killed = runKilledWhen("grep -q 'TestItem::RestoreConfig()' first-run.txt");
  ASSERT_EQ(killed.exitCode, 0) << killed.output;
  const auto kept = keptBackups();
  ASSERT_EQ(kept.size(), 1u);
  addProgram("back.lvcf",
             programXml("back", {{"SetupConfig", "Program Flash (XMLS)", 0, 0, 0, kept[0].string()}}));
  const auto back = run("sim", {"back.lvcf", "MSG"});
  ASSERT_TRUE(back.started) << back.error;
  const std::string log = datalog();
  EXPECT_NE(log.find(">>SetupConfig, Program Flash (XMLS), PASS, 0000, (null), "), std::string::npos)
      << log << back.output;
  EXPECT_NE(log.find("\r\n>> PASS <<\r\n"), std::string::npos) << log;
}

}  // namespace
