// The station executable end to end on the simulated controller: each test makes
// a private station folder (keys, configuration files, config.ini, a program)
// and starts lumivane-station in it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/virtual_clock.h"
#include "support/file_text.h"
#include "support/scripted_editor_dialogs.h"
#include "support/temp_dir.h"
#include "tests/e2e/station_fixture.h"
#include "ui/core/item_catalogue.h"
#include "ui/core/program_editor.h"
#include "ui/core/program_file_scrambling.h"

namespace {

using lv_e2e::kDemoConfig;
using lv_e2e::keysWithout;
using lv_e2e::kSource;
using lv_e2e::programXml;
using lv_e2e::Station;
namespace fs = std::filesystem;

// One noise-test item for tests that need the run only to begin or to fail. `lowLimit` goes into
// LowLimit while HighLimit stays 0, so with 65535 no reading can lie between the two limits.
std::string program(const std::string& name, int lowLimit) {
  return programXml(name, {{"NoiseTest", "ADC Level - Min", 0, double(lowLimit), 0, "0;0;0"}});
}

// A program whose one item the station runs in full: the global reference image
// of the touch-panel kind, taken from one raw frame of the simulated panel.
std::string referenceImageProgram(const std::string& name) {
  return programXml(name, {{"TouchPanel", "Use Global Reference Image", 11, 0, 0, ""}});
}

TEST_F(Station, NoControllerGivesDeviceNotFoundExitOneAndNoItemLine) {
  addConfiguration(kDemoConfig);
  addProgram("p.lvcf", program("p", 0));
  const auto result = run("sim:none", {"p.lvcf", "MSG"});
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("Device not found !"), std::string::npos) << result.output;
  // Its record ends with its reason and FAIL; no item ran.
  EXPECT_EQ(datalog().find(">>NoiseTest"), std::string::npos) << datalog();
  EXPECT_NE(datalog().find(">> FAIL <<\r\nDevice not found !\r\n##Batch File End##"), std::string::npos) << datalog();
}

TEST_F(Station, RecoveryModeProceedsToTheRun) {
  // The boot loader's identity 0x13302FFE takes the newest file at or below revision 0xFFF.
  addConfiguration(kDemoConfig);
  addProgram("p.lvcf", program("p", 0));
  // The program is named here by its stored file name, with .encp, while the other tests pass the
  // plain .lvcf name that addProgram was given. Both forms have to lead to the same enciphered
  // file.
  const auto result = run("sim:recovery", {"p.lvcf.encp", "MSG"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("Enter the recovery mode !"), std::string::npos) << result.output;
  EXPECT_NE(datalog().find("##Batch File Start##"), std::string::npos);
}

// DISPLAY names an X server that is not running (and Qt is left to choose its
// platform): a batch run goes on as without a display, an interactive start says
// it cannot open the display and ends.
TEST_F(Station, ADisplayThatIsNotThereStopsOnlyAnInteractiveStart) {
  // A display is taken while its X server's socket or lock file is there. The
  // number is made a text once and joined to the names as a named string: GCC 12
  // at -O3 reports a false overlap (-Wrestrict) for "literal" + a temporary string.
  const auto taken = [](const std::string& number) {
    return fs::exists(fs::path("/tmp/.X11-unix") / ("X" + number)) ||
           fs::exists(fs::path("/tmp") / (".X" + number + "-lock"));
  };
  int free = 99;
  while (taken(std::to_string(free))) ++free;
  const std::string number = std::to_string(free);
  const std::string display = ":" + number;
  addConfiguration(kDemoConfig);
  addProgram("p.lvcf", program("p", 0));
  const auto start = [&](std::vector<std::string> args, std::chrono::seconds timeout) {
    std::vector<std::string> argv{"/usr/bin/env", "-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY",
                                  "DISPLAY=" + display, "LUMIVANE_HID=sim",
                                  "LUMIVANE_STATION_DIR=" + dir.path().string(), LV_STATION_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return platform::runProcess(argv, dir.path(), timeout);
  };
  const auto batch = start({"p.lvcf", "MSG"}, std::chrono::seconds(60));
  EXPECT_EQ(batch.exitCode, 1) << batch.output;
  EXPECT_NE(datalog().find(">>NoiseTest, ADC Level - Min, "), std::string::npos) << batch.output;

  const auto interactive = start({}, std::chrono::seconds(20));
  EXPECT_FALSE(interactive.timedOut);
  EXPECT_EQ(interactive.exitCode, 1) << interactive.output;
  EXPECT_NE(interactive.output.find("cannot open the display \"" + display + "\""), std::string::npos)
      << interactive.output;
}

TEST_F(Station, FailingProgramLeavesItsFailVerdictAndExitsOne) {
  addConfiguration(kDemoConfig);
  addProgram("fail.lvcf", program("fail", 65535));
  const auto result = run("sim", {"fail.lvcf"});
  EXPECT_EQ(result.exitCode, 1);
  const std::string log = datalog();
  // rfind with start position 0 can match only at the beginning, so this is a starts-with check:
  // nothing may precede the two header lines.
  EXPECT_EQ(log.rfind("##Batch File Start##\r\nRQX441X-Stavlo V1.0.8.3\r\n", 0), 0u) << log;
  EXPECT_NE(log.find(">>NoiseTest, ADC Level - Min, FAIL, "), std::string::npos) << log;
  EXPECT_NE(log.find(">> FAIL <<"), std::string::npos) << log;
  EXPECT_NE(log.find("##Batch File End##"), std::string::npos) << log;
}

TEST_F(Station, PassingProgramLeavesItsPassVerdict) {
  addConfiguration(kDemoConfig);
  addProgram("pass.lvcf", referenceImageProgram("pass"));
  const auto result = run("sim", {"pass.lvcf", "NOSTOP"});
  // A passing batch run exits with 1 just as a failing one does. The exit code therefore says
  // nothing about the verdict, which has to be read from the test log.
  EXPECT_EQ(result.exitCode, 1);
  const std::string log = datalog();
  EXPECT_EQ(log.rfind("##Batch File Start##\r\nRQX441X-Stavlo V1.0.8.3\r\n", 0), 0u) << log;
  EXPECT_NE(log.find(">>TouchPanel, Use Global Reference Image, PASS, 0000, (null), "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\r\n>> PASS <<\r\n##Batch File End##"), std::string::npos) << log;
}

TEST_F(Station, ASimulatedRunSaysSoOnTheTraceAndAboveItsVerdict) {
  addConfiguration(kDemoConfig);
  addProgram("pass.lvcf", referenceImageProgram("pass"));
  const auto result = run("sim", {"pass.lvcf", "MSG"});
  EXPECT_NE(result.output.find("The controller is simulated (LUMIVANE_HID): no real panel is tested."),
            std::string::npos)
      << result.output;
  const std::string log = datalog();
  const std::string simulated = "The controller was simulated (LUMIVANE_HID): no real panel was tested.";
  EXPECT_NE(log.find("\r\n" + simulated + "\r\n>> PASS <<\r\n##Batch File End##\r\n"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("imulat"), log.rfind("imulat")) << "one line says so: " << log;
}

// A touch interface with a vendor collection beside the digitizer: taken as
// one interface its feature length would read 270 and send identification
// down the long-layout branch; taken per collection it connects and passes.
TEST_F(Station, ATouchInterfaceOfSeveralCollectionsConnectsAndPasses) {
  addConfiguration(kDemoConfig);
  addProgram("pass.lvcf", referenceImageProgram("pass"));
  const auto result = run("sim:Scol", {"pass.lvcf", "MSG"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output.find("Device not found !"), std::string::npos) << result.output;
  const std::string log = datalog();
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
    // A start that finds no configuration runs no item; its record still ends FAIL.
    EXPECT_EQ(datalog().find(">>NoiseTest") != std::string::npos, c.connects) << datalog();
    EXPECT_NE(datalog().find("\r\n>> FAIL <<\r\n"), std::string::npos) << datalog();
  }
}

TEST_F(Station, ANamedProgramLeavesTheUsersFilesAsTheyWere) {
  addConfiguration(kDemoConfig);
  addProgram("prog.lvcf", program("prog", 65535));
  // Written after addProgram, so these two texts are surely what lies beside prog.lvcf.encp when
  // the station starts. Neither is a valid program, so a station that read one of them could not
  // produce the noise-test line expected below.
  dir.write("prog.lvcf", "the user's own plain program");
  dir.write("prog.lvcf.enc", "the user's own file");
  const auto result = run("sim", {"prog.lvcf", "MSG"});
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 1);
  // The station ran the program it deciphered from prog.lvcf.encp, not the
  // user's files of the same name.
  EXPECT_EQ(result.output.find("Device not found !"), std::string::npos) << result.output;
  const std::string log = datalog();
  EXPECT_EQ(log.rfind("##Batch File Start##\r\nRQX441X-Stavlo V1.0.8.3\r\n>>NoiseTest, ADC Level - Min, FAIL, ", 0), 0u)
      << log;
  EXPECT_NE(log.find("\r\n>> FAIL <<\r\n##Batch File End##\r\n"), std::string::npos) << log;
  EXPECT_EQ(testsupport::readText(dir / "prog.lvcf"), "the user's own plain program");
  EXPECT_EQ(testsupport::readText(dir / "prog.lvcf.enc"), "the user's own file");
  EXPECT_TRUE(fs::exists(dir / "prog.lvcf.encp"));
}

TEST_F(Station, AProgramMadeInTheEditorRunsInBatchMode) {
  addConfiguration(kDemoConfig);
  {
    const auto keys = platform::Keys::fromFile(dir / "keys.ini");
    platform::ScopedKeys scopedKeys(keys);
    platform::VirtualClock clock;
    platform::ScopedClock scopedClock(clock);
    platform::setProgramFolderForTesting(dir.path());
    lv_device::LumivaneDevice device;
    device.set_DefinedPSW({'L', 'i', 'n', 'e', '0', '0', '0', '1'});
    ScriptedEditorDialogs dialogs;
    LumivaneGUI::ProgramEditor editor(device, dialogs);
    editor.Preset((dir / "stavlo_config.lvcf.enc").string());
    editor.newProgram();
    dialogs.passwords = {"Line0001"};
    // What the picker does with the two entries chosen: each goes first.
    for (const std::int32_t code : {4000, 90011}) {
      const auto position = editor.beginInsert();
      ASSERT_TRUE(position.has_value());
      LumivaneGUI::insertCatalogueItem(editor.program(), *LumivaneGUI::catalogueEntryOf(code),
                                       *position);
      editor.activated();
    }
    // The noise test keeps its line out of the test log.
    editor.selectionChanged(1);
    ASSERT_EQ(editor.sheet()->rows()[1].label, "Enable Log");
    editor.editEnded(1, "False");
    editor.update();
    editor.setNameBox("Made in the editor");
    dialogs.programsToSave = {(dir / "edited.enc").string()};
    editor.saveAs();
    EXPECT_TRUE(dialogs.messages.empty());
    platform::setProgramFolderForTesting(std::nullopt);
    // The working program became the saved one.
    const auto edited = LumivaneGUI::ReadProgramFile((dir / "edited.lvcf.encp").string());
    const auto working = LumivaneGUI::ReadProgramFile((dir / "stavlo_config.lvcf.encp").string());
    ASSERT_TRUE(edited.ok());
    ASSERT_TRUE(working.ok());
    EXPECT_EQ(edited->plain, working->plain);
  }

  const auto result = run("sim", {"edited.lvcf", "NOSTOP"});
  EXPECT_EQ(result.exitCode, 1);
  const std::string log = datalog();
  EXPECT_EQ(log.rfind("##Batch File Start##\r\n", 0), 0u) << log;
  EXPECT_NE(log.find(">>TouchPanel, Use Global Reference Image, PASS, 0000, "), std::string::npos)
      << log;
  EXPECT_EQ(log.find(">>NoiseTest"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\n>> FAIL <<\r\n##Batch File End##"), std::string::npos) << log;
}

TEST_F(Station, ARelativeStationFolderStartsTheDispatchToolItChecked) {
  addConfiguration(kDemoConfig);
  addProgram("p.lvcf", program("p", 65535));
  // The text written by SetUp is read before the file is written again, so the [Connection] and
  // [Test] settings stay and the new section follows them.
  dir.write("config.ini", testsupport::readText(dir / "config.ini") + "[Trunvex]\r\nUseTrunvex=True\r\n");
  const fs::path tool = dir / "Trunvex.exe";
  fs::copy_file(fs::path(LV_FIXTURES_DIR) / "run_engine" / "record_args.sh", tool);
  // The station starts this copy as a program, so it needs the execute permission.
  fs::permissions(tool, fs::perms::owner_all);
  // The station starts in the parent folder and is given only the last part of the folder's name.
  // A path built from that name resolves only from this starting folder, so the tool must be found
  // and run without an absolute path.
  const auto result =
      run("sim", {"p.lvcf", "MSG"}, {}, dir.path().filename().string(), dir.path().parent_path());
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_NE(datalog().find(">> FAIL <<"), std::string::npos) << result.output;
  // The last recorded argument repeats the verdict just found in the test log.
  EXPECT_EQ(testsupport::readText(dir / "dispatch_args.txt"), "Kelmoray\nFAIL\n") << result.output;
}

TEST_F(Station, ASettingsFileOthersMayWriteIsRefusedAtStartUpAndNoToolStarts) {
  addConfiguration(kDemoConfig);
  addProgram("p.lvcf", program("p", 65535));
  // What another account would write to have this station run its program.
  dir.write("config.ini", testsupport::readText(dir / "config.ini") + "[Trunvex]\r\nUseTrunvex=True\r\n");
  fs::permissions(dir / "config.ini", fs::perms::group_write | fs::perms::others_write, fs::perm_options::add);
  const fs::path tool = dir / "Trunvex.exe";
  fs::copy_file(fs::path(LV_FIXTURES_DIR) / "run_engine" / "record_args.sh", tool);
  fs::permissions(tool, fs::perms::owner_all);
  const auto result = run("sim", {"p.lvcf", "MSG"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("settings file " + (dir / "config.ini").string() +
                               " is refused: group or others may write it (mode 0666)"),
            std::string::npos)
      << result.output;
  // Its defaults name no maker's vendor id, so nothing is found and nothing runs.
  EXPECT_FALSE(fs::exists(dir / "dispatch_args.txt")) << result.output;
}

TEST_F(Station, AnIncompleteKeysFileIsReportedAtStartUpAndTheRunGoesOn) {
  addConfiguration(kDemoConfig);
  addProgram("pass.lvcf", referenceImageProgram("pass"));
  // addProgram reads keys.ini from this folder, so the program is enciphered while the file is
  // still complete; the section is taken out only afterwards.
  dir.write("keys.ini", keysWithout("Station"));
  const auto result = run("sim", {"pass.lvcf"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find((dir / "keys.ini").string() + ": [Station] PowerKey is missing"),
            std::string::npos)
      << result.output;
  EXPECT_NE(datalog().find("\r\n>> PASS <<\r\n"), std::string::npos) << result.output;
}

TEST_F(Station, KeysTheConnectionNeedsAreNamedBeforeItFails) {
  addConfiguration(kDemoConfig);
  addProgram("p.lvcf", program("p", 0));
  dir.write("keys.ini", keysWithout("ConfigFile"));
  const auto result = run("sim", {"p.lvcf", "MSG"});
  EXPECT_EQ(result.exitCode, 1);
  const auto named = result.output.find((dir / "keys.ini").string() + ": [ConfigFile] Key is missing");
  ASSERT_NE(named, std::string::npos) << result.output;
  // Both texts are in one output, so their positions give their order: the missing key has to be
  // named earlier than the failed connection.
  EXPECT_LT(named, result.output.find("Device not found !")) << result.output;
}

TEST_F(Station, AKeysFileOthersMayWriteIsRefusedAtStartUp) {
  addConfiguration(kDemoConfig);
  addProgram("p.lvcf", program("p", 0));
  fs::permissions(dir / "keys.ini", fs::perms::others_write, fs::perm_options::add);
  const auto result = run("sim", {"p.lvcf"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("keys file " + (dir / "keys.ini").string() +
                               " is refused: group or others may write it (mode 0602)"),
            std::string::npos)
      << result.output;
  // No item ran; the record ends with the start's FAIL.
  EXPECT_EQ(datalog().find(">>NoiseTest"), std::string::npos) << datalog();
  EXPECT_NE(datalog().find("\r\n>> FAIL <<\r\n"), std::string::npos) << datalog();
}

TEST(DemoPrograms, ShippedProgramFilesHoldTheirSource) {
  const auto keys = platform::Keys::fromFile(kSource / "data/keys.ini");
  platform::ScopedKeys scoped(keys);
  for (const char* name : {"demo_pass.lvcf", "demo_fail.lvcf", "production.lvcf"}) {
    const auto content =
        LumivaneGUI::ReadProgramFile((kSource / "data/programs" / name).string() + ".encp");
    ASSERT_TRUE(content.ok()) << name;
    const std::string plain(content->plain.begin(), content->plain.end());
    EXPECT_EQ(plain, testsupport::readText(kSource / "data/programs" / (std::string(name) + ".xml"))) << name;
  }
}

}  // namespace
