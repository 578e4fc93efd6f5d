// The external image update: the firmware item's "Update Obx", the forced ISP
// step and the run engine's Obx step, with the stand-in tool built in the tree
// (a real process) and with a fake tool that acts on the simulated controller.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/controller/controller_protocol.h"
#include "device/flash/flash_map.h"
#include "engine/items/image_tool.h"
#include "engine/program/test_program.h"
#include "engine_core/datalog_texts.h"
#include "engine/program/run_data.h"
#include "engine/run/run_engine_rules.h"
#include "platform/process.h"
#include "sim/restart.h"
#include "tests/engine/items/firmware_fixture.h"
#include "tests/engine/run/run_fixture.h"

namespace testprogram::testitem::firmwaretest {
namespace {

namespace fs = std::filesystem;
namespace layout = flash::layout;

// Reads a text file as lines without their ends. A file that does not exist gives an empty list,
// so a tool that was never started compares as no calls.
std::vector<std::string> fileLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // getline splits at the line feed only, so a file with CRLF ends would keep a carriage return
    // that breaks the exact comparisons.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The image tool as a test plays it on the simulated controller: "-r"
// restarts the controller, "-v" writes a valid firmware and restarts it (or,
// with stayAway, leaves it off the bus); the verdict goes to Log.txt. With
// throws, starting it throws, as a runner that cannot start it might.
class FakeImageTool final : public platform::ProcessRunner {
 public:
  explicit FakeImageTool(FirmwareFixture& f) : f_(f) {}
  platform::ProcessResult run(std::span<const std::string> argv, const fs::path& folder,
                              std::chrono::milliseconds) override {
    std::string call;
    for (std::size_t i = 1; i < argv.size(); ++i) call += (i > 1 ? " " : "") + argv[i];
    calls.push_back(call);
    if (throws) throw std::runtime_error("the runner broke down");
    vendorIds.push_back(f_.controller.core->profile().vendorId);
    if (call != "-r") {
      std::lock_guard lock(f_.controller.flash->mutex);
      f_.controller.flash->nor.load(layout::kFirmwareBlockStart, sim::demoFirmware(0x9000, 3));
    }
    if (stayAway && call != "-r") {
      f_.controller.core->unplug();
    } else {
      sim::restartController(f_.controller.core, f_.controller.state, f_.controller.flash);
    }
    if (call != "-r") std::ofstream(folder / "Log.txt") << log;
    platform::ProcessResult result;
    result.started = true;
    result.exitCode = exitCode;
    return result;
  }
  std::vector<std::string> calls;
  std::vector<std::uint16_t> vendorIds;  // whom the tool found on the bus
  std::string log = ">> PASS <<\r\n";
  int exitCode = 0;
  bool stayAway = false;
  bool throws = false;

 private:
  FirmwareFixture& f_;
};

struct ObxFixture : FirmwareFixture {
  void SetUp() override {
    FirmwareFixture::SetUp();
    fs::copy_file(LV_RQX_STANDIN, dir / "RQX_LV");
    dir.write("image.obx", "an Obx image");
    resetStatics();
  }
  void TearDown() override {
    resetStatics();
    FirmwareFixture::TearDown();
  }
  static void resetStatics() {
    g_ImageToolTimeoutS = kImageToolTimeoutS;
    TestProgram::m_DoPreTest = true;
    TestProgram::m_UseRqxLv = false;
    TestProgram::m_ForceUsingISP = false;
  }
  void standin(const std::string& settings) { dir.write("standin.ini", settings); }
  std::vector<std::string> standinCalls() const { return fileLines(dir / "standin-calls.txt"); }
  // The update call as the tool gets it: the Obx file as checked.
  std::string updateCall(const std::string& obx = "image.obx") const { return "-v " + (dir / obx).string(); }
  Bytes firmwareStart() const { return firmwareBlock(layout::kSectorBytes); }
};

struct ToolCase {
  const char* what;
  const char* settings;
  bool passed;
};
// Lets a failing row be printed by its description; without it the test framework would show the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ToolCase& c) { return out << c.what; }

// Shared by the item's suite and the run engine's suite, so both are held to the same verdict
// rules. The last verdict in the log decides: FAIL then PASS passes, PASS then FAIL does not. A
// non-zero exit fails even with a good log, and so do a missing log and a tool that does not end
// in time.
const std::vector<ToolCase>& toolCases() {
  static const std::vector<ToolCase> cases{
      {"pass", "log=pass\n", true},
      {"FAIL line", "log=fail\n", false},
      {"FAIL after PASS", "log=pass-then-fail\n", false},
      {"PASS after FAIL", "log=fail-then-pass\n", true},
      {"no Log.txt", "log=none\n", false},
      {"non-zero exit", "log=pass\nexit=3\n", false},
      {"hangs", "hang=1\n", false},
  };
  return cases;
}

struct ObxItemWithTool : ObxFixture, ::testing::WithParamInterface<ToolCase> {};

TEST_P(ObxItemWithTool, IsJudgedByExitStatusAndLog) {
  const ToolCase& c = GetParam();
  standin(c.settings);
  g_ImageToolTimeoutS = 1;
  // An old verdict must not count for this update.
  dir.write("Log.txt", ">> PASS <<\r\n");
  auto obx = item(2, "RQX_LV;image.obx;0");
  run(*obx);
  EXPECT_EQ(obx->getState() == t_TState::Pass, c.passed) << obx->getConsole();
  EXPECT_EQ(standinCalls(), std::vector<std::string>{updateCall()});
  EXPECT_EQ(station->conDisconRequests(), 2) << "released and taken back";
  EXPECT_TRUE(device.m_HidTouch->isDeviceAttached());
  EXPECT_EQ(device.RebootDevice(), lv_device::reboot::kIdle);
  if (!c.passed) {
    EXPECT_EQ(obx->get_Errorcode(), 1930u);
    EXPECT_EQ(obx->get_ErrorMsg(), "Update Obx Error");
    EXPECT_EQ(obx->getLogContent(), "Update Obx Fail.\r\n");
    EXPECT_TRUE(consoleHas(*obx, "Update Obx Fail."));
  }
  EXPECT_TRUE(consoleHas(*obx, "Updating Obx Done"));
}

INSTANTIATE_TEST_SUITE_P(StandIn, ObxItemWithTool, ::testing::ValuesIn(toolCases()), RowName());

// Three of the four rows ask for the forced ISP step, which erases flash. The file check must
// therefore come before it: an erase followed by a missing tool would leave the controller without
// firmware and nothing to restore it.
TEST_F(ObxFixture, AMissingToolOrImageStartsNothingAndErasesNothing) {
  const Bytes start = firmwareStart();
  for (const char* params : {";image.obx;0", "RQX_LV;;1", "RQX_LV;missing.obx;1", "missing;image.obx;1"}) {
    SCOPED_TRACE(params);
    auto obx = item(2, params);
    run(*obx);
    EXPECT_EQ(obx->getState(), t_TState::Fail);
    EXPECT_EQ(obx->get_Errorcode(), 1934u);
    EXPECT_EQ(obx->get_ErrorMsg(), "File Does Not Exists");
    EXPECT_EQ(obx->getLogContent(), "File does not exists.\r\n");
    EXPECT_FALSE(fs::exists(dir / "standin-calls.txt"));
    // The window was not even asked to release the controller.
    EXPECT_EQ(station->conDisconRequests(), 0);
    EXPECT_EQ(firmwareStart(), start);
  }
}

TEST_F(ObxFixture, ForcedIspErasesTheFirmwareStartAndTheToolBringsTheControllerBack) {
  FakeImageTool tool(*this);
  platform::ScopedProcessRunner scoped(tool);
  auto obx = item(2, "RQX_LV;image.obx;1");
  run(*obx);
  EXPECT_EQ(obx->getState(), t_TState::Pass) << obx->getConsole();
  EXPECT_EQ(tool.calls, (std::vector<std::string>{"-r", updateCall()}));
  EXPECT_EQ(tool.vendorIds.back(), lv_device::protocol::kRecoveryVid)
      << "after the forced ISP step the controller runs its boot loader";
  EXPECT_EQ(station->conDisconRequests(), 4);
  EXPECT_EQ(device.firmwareId(), 0x13302178u) << "back with the firmware the tool wrote";
  for (const char* line : {"Check boot sector ...", "Erasing ...", "Reset Device ...", "Reset Done ...",
                           "Updating Obx ...", "Updating Obx Done"}) {
    EXPECT_TRUE(consoleHas(*obx, line)) << line;
  }
}

// Each row refuses one flash operation of the forced step: unlocking, reading the boot area,
// erasing. The item must stop there with that operation's own code, before the tool is called.
TEST_F(ObxFixture, ForcedIspFailuresHaveTheirCodesAndStartNoTool) {
  struct Case {
    const char* what;
    void (*knob)(sim::FlashSide&);
    std::uint32_t code;
    const char* message;
    const char* console;
  };
  const Case table[] = {
      {"flash access refused", [](sim::FlashSide& f) { f.refuseUnlock = true; }, 1909, "Enable Flash  Error",
       "Warning: Enable flash error !!"},
      {"boot area unreadable", [](sim::FlashSide& f) { f.refuseReads = true; }, 1931, "Read Boot Sector Error",
       "Warning: Read boot sector error !!"},
      {"erase refused", [](sim::FlashSide& f) { f.refuseErase = true; }, 1903, "Erasing Parameters Error",
       "Warning: Error in erasing the parameters in Flash.\r\nError code = 6"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // A new fake for each row starts with an empty call list.
    FakeImageTool tool(*this);
    platform::ScopedProcessRunner scoped(tool);
    // All rows share the fixture's controller, so the refusals of the row before are cleared
    // first; a leftover refused unlock would hide the later ones.
    flashKnobs([&](sim::FlashSide& f) {
      f.refuseUnlock = f.refuseReads = f.refuseErase = false;
      c.knob(f);
    });
    auto obx = item(2, "RQX_LV;image.obx;1");
    run(*obx);
    EXPECT_EQ(obx->getState(), t_TState::Fail);
    EXPECT_EQ(obx->get_Errorcode(), c.code);
    EXPECT_EQ(obx->get_ErrorMsg(), c.message);
    EXPECT_TRUE(consoleHas(*obx, c.console)) << obx->getConsole();
    EXPECT_TRUE(tool.calls.empty());
  }
}

// The marker in the boot area is checked before the erase. With four zero bytes in its place the
// item gives 1932 and the first firmware sector stays byte for byte the same.
TEST_F(ObxFixture, ForcedIspWithAWrongBootMarkerErasesNothingAndStartsNoTool) {
  FakeImageTool tool(*this);
  platform::ScopedProcessRunner scoped(tool);
  sim::setBootMarker(*controller.flash, {0, 0, 0, 0});
  const Bytes start = firmwareStart();
  auto obx = item(2, "RQX_LV;image.obx;1");
  run(*obx);
  EXPECT_EQ(obx->getState(), t_TState::Fail);
  EXPECT_EQ(obx->get_Errorcode(), 1932u);
  EXPECT_TRUE(tool.calls.empty());
  EXPECT_EQ(firmwareStart(), start);
}

TEST_F(ObxFixture, ARecoveryModeControllerIsUpdatedWithoutTheForcedStep) {
  FakeImageTool tool(*this);
  platform::ScopedProcessRunner scoped(tool);
  ASSERT_NO_FATAL_FAILURE(enterRecoveryMode());
  auto obx = item(2, "RQX_LV;image.obx;1");
  run(*obx);
  EXPECT_EQ(obx->getState(), t_TState::Pass) << obx->getConsole();
  EXPECT_EQ(tool.calls, std::vector<std::string>{updateCall()});
}

TEST_F(ObxFixture, AnUpdateAfterWhichTheControllerStaysAwayFails) {
  FakeImageTool tool(*this);
  tool.stayAway = true;
  platform::ScopedProcessRunner scoped(tool);
  auto obx = item(2, "RQX_LV;image.obx;0");
  run(*obx);
  EXPECT_EQ(obx->getState(), t_TState::Fail) << "the tool's verdict alone is no pass";
  EXPECT_EQ(obx->get_Errorcode(), 1933u);
  EXPECT_EQ(obx->get_ErrorMsg(), "Timeout to Reconnect Device");
  EXPECT_TRUE(consoleHas(*obx, "Warning: the controller did not come back after the Obx update !!"))
      << obx->getConsole();
  EXPECT_EQ(station->conDisconRequests(), 2);
  EXPECT_EQ(device.RebootDevice(), lv_device::reboot::kIdle);
}

// What comes back after the tool restarted the controller decides: the unit
// that left, back from its boot loader, passes even when another unit showed
// on another port meanwhile; the same unit still in its boot loader runs no
// firmware and fails, naming what came back.
struct ObxReturn {
  const char* what;
  bool otherUnitMeanwhile;
  bool bootLoader;
  t_TState state;
  std::uint32_t code;
  const char* console;
};

void PrintTo(const ObxReturn& c, std::ostream* out) { *out << c.what; }

struct ObxUpdateReturn : ObxFixture, ::testing::WithParamInterface<ObxReturn> {};

TEST_P(ObxUpdateReturn, IsJudgedByTheUnitThatCameBack) {
  const ObxReturn& c = GetParam();
  FakeImageTool tool(*this);
  platform::ScopedProcessRunner scoped(tool);
  restartKnobs([&c](sim::RestartKnobs& k) {
    k.bootLoader = c.bootLoader;
    k.back = std::chrono::seconds(8);
  });
  sim::LumivaneController second = *sim::makeLumivaneController("recovery");
  second.core->unplug();
  host.addController(second.core);
  if (c.otherUnitMeanwhile) second.core->plug();
  auto obx = item(2, "RQX_LV;image.obx;0");
  run(*obx);
  EXPECT_EQ(obx->getState(), c.state) << obx->getConsole();
  EXPECT_EQ(obx->get_Errorcode(), c.code) << obx->getConsole();
  if (c.console != nullptr) {
    EXPECT_TRUE(consoleHas(*obx, c.console)) << obx->getConsole();
  }
  EXPECT_EQ(device.m_HidTouch->portPath(), "sim:port1");
}

INSTANTIATE_TEST_SUITE_P(
    Returns, ObxUpdateReturn,
    ::testing::Values(
        ObxReturn{"the unit that left, another on another port meanwhile", true, false, t_TState::Pass, 0,
                  nullptr},
        ObxReturn{"the unit that left, in its boot loader", false, true, t_TState::Fail, 1929,
                  "Warning: the controller came back in its boot loader (port sim:port1"}),
    [](const auto& info) { return info.param.bootLoader ? std::string("BootLoader") : std::string("OtherUnitMeanwhile"); });

TEST_F(ObxFixture, TheToolGetsTheObxFileThatWasChecked) {
  fs::create_directories(dir / "obx");
  dir.write("obx/a.obx", "an Obx image below the program folder");
  // The stand-in fails an update whose file it cannot open.
  auto obx = item(2, "RQX_LV;\\obx\\a.obx;0");
  run(*obx);
  EXPECT_EQ(obx->getState(), t_TState::Pass) << obx->getConsole();
  EXPECT_EQ(standinCalls(), std::vector<std::string>{updateCall("obx/a.obx")});
}

// A name with a drive letter is taken as it stands, from the station's working
// folder, which need not be the program folder the tool runs in.
struct WorkingFolder {
  explicit WorkingFolder(const fs::path& folder) : before(fs::current_path()) { fs::current_path(folder); }
  ~WorkingFolder() { fs::current_path(before); }
  fs::path before;
};

// The checked file in a working folder of its own, and another file of that
// name in the program folder, which the tool must not get.
struct DriveLetterName {
  TempDir work;
  fs::path checked;
  explicit DriveLetterName(const TempDir& programFolder) {
    fs::create_directories(work / "C:/x");
    checked = work.write("C:/x/image.obx", "the checked Obx image");
    fs::create_directories(programFolder / "C:/x");
    programFolder.write("C:/x/image.obx", "an image nobody checked");
  }
};

TEST_F(ObxFixture, TheToolGetsTheCheckedFileOfADriveLetterName) {
  const DriveLetterName name(dir);
  const WorkingFolder inWork(name.work.path());
  auto obx = item(2, "RQX_LV;C:\\x\\image.obx;0");
  run(*obx);
  EXPECT_EQ(standinCalls(), std::vector<std::string>{"-v " + name.checked.string()});
  EXPECT_EQ(obx->getState(), t_TState::Pass) << obx->getConsole();
}

TEST_F(ObxFixture, WhatThrowsBelowTheItemFailsItAndGivesTheControllerBack) {
  FakeImageTool tool(*this);
  tool.throws = true;
  platform::ScopedProcessRunner scoped(tool);
  auto obx = item(2, "RQX_LV;image.obx;0");
  int stops = 0;
  obx->EventStopRun.add([&](TestItem&) { ++stops; });
  EXPECT_NO_THROW(obx->Execute());
  EXPECT_EQ(obx->getState(), t_TState::Fail);
  EXPECT_EQ(obx->get_Errorcode(), 1901u);
  EXPECT_NE(obx->get_ErrorMsg().find("the runner broke down"), std::string::npos) << obx->get_ErrorMsg();
  EXPECT_TRUE(consoleHas(*obx, "Warning: ProgFlash stopped: ")) << obx->getConsole();
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(station->conDisconRequests(), 2) << "the window took the controller back";
  EXPECT_TRUE(device.m_HidTouch->isDeviceAttached());
  EXPECT_EQ(bar->value(), bar->maximum());
}

// ---- the run engine's Obx step -------------------------------------------------

struct ObxStep : ObxFixture {
  TestProgram program;
  std::shared_ptr<runtest::StubItem> stub;
  // The switches are set after the base SetUp, which resets them. The stub item passes and counts
  // its runs, so a test can tell whether the program got beyond the Obx step.
  void SetUp() override {
    ObxFixture::SetUp();
    TestProgram::m_DoPreTest = false;
    TestProgram::m_UseRqxLv = true;
    program.m_RqxLvName = "RQX_LV";
    program.m_ObxFileName = "image.obx";
    program.setLumivaneDevice(&device);
    stub = std::make_shared<runtest::StubItem>("A", t_TState::Pass);
    program.addBeforeTestItem(-1, stub);
    program.DefProgress(bar, box);
    program.StartLot("lot");
    station->attach(program);
  }
  std::vector<std::string> datalog() const { return fileLines(dir / std::string(kDatalogFileName)); }
  // Compares only the start of a line, as the verdict lines go on after the given text.
  bool logHas(std::string_view start) const {
    for (const auto& line : datalog())
      if (line.starts_with(start)) return true;
    return false;
  }
};

struct ObxStepWithTool : ObxStep, ::testing::WithParamInterface<ToolCase> {};

TEST_P(ObxStepWithTool, PassesOnlyOnAGoodUpdateAndOtherwiseRunsNoItem) {
  const ToolCase& c = GetParam();
  standin(c.settings);
  g_ImageToolTimeoutS = 1;
  dir.write("Log.txt", ">> PASS <<\r\n");
  station->runProgram(program, false);
  EXPECT_EQ(program.getState() == tPState::Passed, c.passed);
  EXPECT_EQ(stub->runs, c.passed ? 1 : 0);
  EXPECT_EQ(standinCalls(), std::vector<std::string>{updateCall()});
  const auto lines = datalog();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Update Obx Start.");
  EXPECT_TRUE(logHas(c.passed ? ">>Update Obx Pass. " : ">>Update Obx Fail. ")) << ::testing::PrintToString(lines);
  if (!c.passed) {
    EXPECT_EQ(box->text(), "Update Obx Fail.");
  }
}

INSTANTIATE_TEST_SUITE_P(StandIn, ObxStepWithTool, ::testing::ValuesIn(toolCases()), RowName());

TEST_F(ObxStep, TheToolGetsTheObxFileThatWasChecked) {
  fs::create_directories(dir / "obx");
  dir.write("obx/a.obx", "an Obx image below the program folder");
  program.m_ObxFileName = "\\obx\\a.obx";
  station->runProgram(program, false);
  EXPECT_EQ(standinCalls(), std::vector<std::string>{updateCall("obx/a.obx")});
  EXPECT_EQ(program.getState(), tPState::Passed) << program.getConsole();
  EXPECT_TRUE(logHas(">>Update Obx Pass. "));
}

TEST_F(ObxStep, TheToolGetsTheCheckedFileOfADriveLetterName) {
  const DriveLetterName name(dir);
  const WorkingFolder inWork(name.work.path());
  program.m_ObxFileName = "C:\\x\\image.obx";
  station->runProgram(program, false);
  EXPECT_EQ(standinCalls(), std::vector<std::string>{"-v " + name.checked.string()});
  EXPECT_EQ(program.getState(), tPState::Passed) << program.getConsole();
}

TEST_F(ObxStep, TheForcedIspStepRunsBeforeTheUpdateAndFailsTheStepWhenItFails) {
  FakeImageTool tool(*this);
  platform::ScopedProcessRunner scoped(tool);
  TestProgram::m_ForceUsingISP = true;
  station->runProgram(program, false);
  EXPECT_EQ(program.getState(), tPState::Passed) << program.getConsole();
  EXPECT_EQ(tool.calls, (std::vector<std::string>{"-r", updateCall()}));
  EXPECT_TRUE(logHas(">>Update Obx Pass. "));

  // A wrong boot marker: nothing erased, no tool, the step fails.
  tool.calls.clear();
  controller.core->unplug();
  controller.core->plug();
  station->pump();
  ASSERT_TRUE(station->connect());
  sim::setBootMarker(*controller.flash, {1, 2, 3, 4});
  fs::remove(dir / std::string(kDatalogFileName));
  station->runProgram(program, false);
  EXPECT_EQ(program.getState(), tPState::Failed);
  EXPECT_TRUE(tool.calls.empty());
  EXPECT_TRUE(logHas("Force Using ISP Fail."));
  EXPECT_TRUE(logHas(">>Update Obx Fail. "));
}

// A configured Obx update that cannot run is skipped, as before, but never in
// silence: the log and the console name what is missing, and the record the
// line begins ends with the run's verdict.
TEST_F(ObxStep, AConfiguredUpdateThatCannotRunIsSkippedWithALineNamingWhatIsMissing) {
  const struct {
    const char* name;
    std::string tool, obx;
    std::string said;
  } cases[] = {
      {"misspelled_obx_file", "RQX_LV", "imgae.obx",
       "Warning: Update Obx skipped: the Obx file " + (dir / "imgae.obx").string() + " is not there."},
      {"missing_tool", "RQX_LV2", "image.obx",
       "Warning: Update Obx skipped: the image tool " + (dir / "RQX_LV2").string() + " is not there."},
      {"no_obx_file_named", "RQX_LV", "", "Warning: Update Obx skipped: [RQX_LV] ObxFileName names no file."},
      {"no_tool_named", "", "image.obx", "Warning: Update Obx skipped: [RQX_LV] RqxLvName names no file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / std::string(kDatalogFileName));
    fs::remove(dir / "standin-calls.txt");
    stub->runs = 0;
    program.m_RqxLvName = c.tool;
    program.m_ObxFileName = c.obx;
    station->runProgram(program, false);
    EXPECT_EQ(program.getState(), tPState::Passed) << program.getConsole();
    EXPECT_EQ(stub->runs, 1);
    EXPECT_FALSE(fs::exists(dir / "standin-calls.txt"));
    EXPECT_FALSE(device.Status_Execution_Button_Lock());
    const auto lines = datalog();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), c.said);
    EXPECT_EQ(lines.back(), ">> PASS <<");
    EXPECT_NE(program.getConsole().find(c.said), std::string::npos) << program.getConsole();
  }
}

// The tool restarts the controller, which stays away, and another of the same
// model is plugged meanwhile: the window may not take it for the one that left.
TEST_F(ObxStep, AnotherControllerInPlaceOfTheRestartedOneFailsTheStepAndIsNamed) {
  FakeImageTool tool(*this);
  platform::ScopedProcessRunner scoped(tool);
  restartKnobs([](sim::RestartKnobs& k) { k.neverReturn = true; });
  sim::LumivaneController second = *sim::makeLumivaneController("S");
  second.core->unplug();
  host.addController(second.core);
  clock.callAt(clock.now() + std::chrono::seconds(3), [core = second.core] { core->plug(); });
  station->runProgram(program, false);
  EXPECT_EQ(program.getState(), tPState::Failed);
  EXPECT_EQ(stub->runs, 0);
  EXPECT_TRUE(logHas("Connection Timout After Updating Obx.")) << ::testing::PrintToString(datalog());
  // The unit on another port is not connected: the station names the port it
  // is on and the port the controller left.
  EXPECT_TRUE(logHas("Warning: no controller came back on the port it left (port sim:port1), but one is on "
                     "port sim:port2: a controller moved to another port must go back to the port it left "
                     "(port sim:port1, HW 00A10B02, SN 74565, F/W ID 13302178) !!"))
      << ::testing::PrintToString(datalog());
  EXPECT_NE(box->text().find("but one is on port sim:port2"), std::string::npos) << box->text();
}

}  // namespace
}  // namespace testprogram::testitem::firmwaretest
