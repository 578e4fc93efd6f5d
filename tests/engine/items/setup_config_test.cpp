// The parameter-file item on the simulated controller: programming (standard and
// new way, with and without keeping the calibration), the two-pass load and send,
// the XMLS id check, every failure code a knob reaches, and the compare with its
// re-burns.
#include "engine/items/setup_config.h"

#include <gtest/gtest.h>

#include <limits>

#include "device/controller/controller_protocol.h"
#include "engine/items/kept_files.h"
#include "engine/parameter_files/xmls_ids.h"
#include "support/file_text.h"
#include "tests/engine/items/setup_config_fixture.h"

namespace testprogram::testitem::itemtest {
namespace {

// Each test sets up the simulated controller's store, writes a parameter file from `form` into the
// station folder, runs the item with Execute() and checks its state, code, texts and the store's
// counters. Sub-types 0 and 3 program the flash, sub-type 1 compares it with the file and may
// re-burn it. Order counts: `form` must be set before file() writes it, and a fault armed before
// the step it should hit. fresh() leaves `form` as it is, so a loop that changes `form` for one
// row has to reset it for the next.
TEST_F(SetupConfigTest, ProgramsTheFileIntoTheParameterFlash) {
  form.values["EDGE_GAIN_R1"] = 0x1234;
  auto program = item(0, file());
  program->Execute();
  ASSERT_EQ(program->getState(), t_TState::Pass) << program->getConsole();
  EXPECT_EQ(program->get_Errorcode(), 0u);
  EXPECT_EQ(lasting("EDGE_GAIN_R1"), 0x1234);
  EXPECT_EQ(working("EDGE_GAIN_R1"), 0x1234);
  // One erase, one write and one load back: a repeated attempt would show here although the item
  // passed.
  EXPECT_EQ(store().erases, 1u);
  EXPECT_EQ(store().writes, 1u);
  EXPECT_EQ(store().loads, 1u);
  EXPECT_NE(program->getConsole().find("Updated successful !!"), std::string::npos);
  // A file left in the kept folder means the flash may have lost something; after a verified run
  // nothing may stay there.
  EXPECT_TRUE(keptFiles().empty());
}


TEST_F(SetupConfigTest, KeepsThePanelsCalibrationOrTakesTheFiles) {
  const struct {
    double option;
    bool keeps;
  } cases[] = {{SetupConfig::kOptionKeepCalibration, true}, {SetupConfig::kOptionVerify, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    fresh();
    // The controller was calibrated after the station last read it: what is kept
    // is what it holds now, not what the station's model says.
    calibratePanel();
    // The file's A00 differs from the panel's 0x4123, so the result shows whose calibration was
    // programmed.
    form.values["CALIBRATION_A00"] = 0x4000;
    auto program = item(0, file(), c.option);
    program->Execute();
    ASSERT_EQ(program->getState(), t_TState::Pass) << program->getConsole();
    // From here to the end of the loop body this name hides the fixture's file(), so the parameter
    // file has to be written above it.
    const CalibrationValues file{0x4000, 0, 0, 0x4000, 0, 0};
    EXPECT_EQ(controllerCalibration(), c.keeps ? kPanelCalibration : file);
    // The four A values are printed as hex words, the two B values as signed decimals: 0xFFF0 is
    // 65520, less 65536 gives -16, while 0xFFFD among the A values stays FFFD.
    const std::string lines =
        "CALIBRATION_A00(H)=4123 (4123)\r\nCALIBRATION_A01(H)=0011 (0011)\r\n"
        "CALIBRATION_A10(H)=FFFD (FFFD)\r\nCALIBRATION_A11(H)=3FF0 (3FF0)\r\n"
        "CALIBRATION_B0=-16 (-16)\r\nCALIBRATION_B1=250 (250)\r\n";
    // Checked both ways: the lines must be there when the calibration is kept and must be missing
    // when the file's is taken.
    EXPECT_EQ(program->getConsole().find(lines) != std::string::npos, c.keeps)
        << program->getConsole();
    EXPECT_EQ(program->getLogContent().find(lines) != std::string::npos, c.keeps);
    EXPECT_TRUE(keptFiles().empty());
  }
}

// Each row runs twice, once on an honest flash and once on one that reads back a changed value.
// The second run shows that the pass of the first rests on the read-back and not on the write
// having been accepted.
TEST_F(SetupConfigTest, NewWayReadsTheFlashBackBeforeItPasses) {
  const struct {
    std::uint32_t subType;
    std::uint32_t firmware;
    double option;
  } cases[] = {
      {0, kNewWayFirmware, SetupConfig::kOptionVerify},
      {0, kNewWayFirmware, SetupConfig::kOptionKeepCalibration},
      {3, 0x13302178, SetupConfig::kOptionVerify},  // sub-type 3 always goes the new way
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    fresh();
    setFirmware(c.firmware);
    calibratePanel();
    form.values["EDGE_GAIN_R1"] = 0x0777;
    auto program = item(c.subType, file(), c.option);
    program->Execute();
    ASSERT_EQ(program->getState(), t_TState::Pass) << program->getConsole();
    EXPECT_EQ(lasting("EDGE_GAIN_R1"), 0x0777);
    // The standard sequence shows this line, so its absence tells that the new way was taken.
    EXPECT_EQ(program->getConsole().find("Check boot sector ..."), std::string::npos);
    // No reboot: the flash is loaded back before it is read, whatever the option.
    EXPECT_EQ(store().loads, 1u);
    if (c.option == SetupConfig::kOptionKeepCalibration) {
      EXPECT_EQ(controllerCalibration(), kPanelCalibration);
    }

    // A value the flash does not hold as written fails the same sequence.
    fresh();
    setFirmware(c.firmware);
    // The store now reports 0x0778 for this entry, while `form` still holds 0x0777 from the first
    // half. The write itself succeeds and the difference appears in the compare, hence 1810 and
    // not a write error.
    store().readBackChanged[entryIndex("EDGE_GAIN_R1")] = 0x0778;
    auto again = item(c.subType, file(), c.option);
    again->Execute();
    EXPECT_EQ(again->getState(), t_TState::Fail);
    EXPECT_EQ(again->get_Errorcode(), 1810u);
  }
}

// The options are the exact values 0, 1 and 2: any other number within the integer
// range asks for none of them, and a limit beyond it is refused before anything is
// touched.
TEST_F(SetupConfigTest, OptionsAreExactValues) {
  // The rows sit where a careless conversion would go wrong. Cut to an integer, 2.5 would become 2
  // and keep the calibration, and 1.5 would become 1 and reboot. 4294967296 is 2 to the power 32,
  // which wraps to 0 in 32 bits and would pass as a plain verify. NaN compares false with every
  // bound, so a test for "too small or too large" alone lets it through.
  const struct {
    double option;
    t_TState state;
    std::uint32_t code;
  } cases[] = {
      {2.5, t_TState::Pass, 0},
      {1.5, t_TState::Pass, 0},
      {-1.0, t_TState::Pass, 0},
      {-1e308, t_TState::Fail, 1814},
      {4294967296.0, t_TState::Fail, 1814},
      {std::numeric_limits<double>::quiet_NaN(), t_TState::Fail, 1814},
      {std::numeric_limits<double>::infinity(), t_TState::Fail, 1814},
  };
  // Both programming sub-types are run, because each has to judge the option the same way although
  // their sequences differ.
  for (const std::uint32_t subType : {0u, 3u}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "sub-type " << subType << ", option " << c.option);
      fresh();
      calibratePanel();
      form.values["EDGE_GAIN_R1"] = 0x0555;
      auto program = item(subType, file(), c.option);
      program->Execute();
      EXPECT_EQ(program->getState(), c.state) << program->getConsole();
      EXPECT_EQ(program->get_Errorcode(), c.code) << program->get_ErrorMsg();
      const std::string& console = program->getConsole();
      // These two lines mark the work of options 2 and 1. Their absence shows that no row was
      // rounded to a neighbouring option, which the state alone would not reveal.
      EXPECT_EQ(console.find("Backup PFlash ..."), std::string::npos);
      EXPECT_EQ(console.find("Please wait while watchdog counter expires ..."), std::string::npos);
      if (c.state == t_TState::Pass) {
        // Programmed and verified only: the file's calibration took the panel's place.
        EXPECT_EQ(lasting("EDGE_GAIN_R1"), 0x0555);
        EXPECT_EQ(controllerCalibration(), (CalibrationValues{0x4000, 0, 0, 0x4000, 0, 0}));
        continue;
      }
      // rfind with position 0 can match at the start only, so this checks the prefix and leaves
      // the number after it open.
      EXPECT_EQ(program->get_ErrorMsg().rfind("Option Out Of Range: ", 0), 0u);
      EXPECT_NE(console.find("Warning: the option (low limit) "), std::string::npos) << console;
      // A refusal comes before the controller is changed: no erase, the panel's calibration in
      // place and touch processing still on.
      EXPECT_EQ(store().erases, 0u);
      EXPECT_EQ(controllerCalibration(), kPanelCalibration);
      EXPECT_TRUE(controller().state->touchProcessing);
    }
  }
  // The text that names the refused value.
  auto refused = item(0, file(), -1e308);
  refused->Execute();
  EXPECT_EQ(refused->get_ErrorMsg(), "Option Out Of Range: -1e+308");
}

// Keeping the calibration starts with its copy: a copy that cannot be written
// stops the item before anything is sent or erased. (Root ignores file modes, so
// the write fails here by a folder that is a file, or by a missing key.)
TEST_F(SetupConfigTest, CalibrationCopyNotWrittenStopsBeforeAnyErase) {
  // The override is built from the keys object, so it is declared second and destroyed first. Both
  // live outside the loop because the knob fills them in the middle of a run and they must last
  // until Execute() returns.
  std::unique_ptr<platform::Keys> keysWithoutXmls;
  std::unique_ptr<platform::ScopedKeys> scopedKeysWithoutXmls;
  // The path is asked for just to learn the folder; no file is made under this name.
  const fs::path keptFolder = KeptFilePath("calibration", 0, ".xmls").parent_path();
  const struct {
    const char* what;
    std::function<void(SetupConfigTest&)> knob;  // at "Backup PFlash ..."
  } cases[] = {
      {"the kept files' folder is a file",
       [&](SetupConfigTest& t) {
         // The folder gives way to a plain file of the same name, so no copy can be created below
         // that path.
         fs::remove_all(keptFolder);
         t.dir.write(fs::relative(keptFolder, t.dir.path()).string(), "not a folder");
       }},
      {"no key to encipher the copy",
       [&](SetupConfigTest& t) {
         std::string keysText = testsupport::readText(kTestKeys);
         // Cuts the text from the [XMLS] heading up to the [ConfigFile] heading. This relies on
         // both being in the test keys in that order; a section put between them would be cut as
         // well.
         const std::size_t from = keysText.find("[XMLS]");
         keysText.erase(from, keysText.find("[ConfigFile]") - from);
         keysWithoutXmls = std::make_unique<platform::Keys>(
             platform::Keys::fromFile(t.dir.write("keys-without-xmls.ini", keysText)));
         scopedKeysWithoutXmls = std::make_unique<platform::ScopedKeys>(*keysWithoutXmls);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    calibratePanel();
    form.values["EDGE_GAIN_R1"] = 0x0666;
    auto program = item(0, file(), SetupConfig::kOptionKeepCalibration);
    // The fault is armed when the item shows its backup line, not before the run, so the steps
    // ahead of the copy still find the folder and the keys intact. atStatus works through
    // DefProgress and therefore has to come before Execute().
    atStatus(*program, "Backup PFlash ...", [&] { c.knob(*this); });
    program->Execute();
    // The keys come back before the checks and the next row, and the plain file is removed so that
    // the folder can be made again.
    scopedKeysWithoutXmls.reset();
    if (fs::is_regular_file(keptFolder)) fs::remove(keptFolder);
    EXPECT_EQ(program->getState(), t_TState::Fail);
    EXPECT_EQ(program->get_Errorcode(), 1833u) << program->get_ErrorMsg();
    // Code 1833 also stands for "Calibration Values Not Readable" in ProgrammingFailures, so the
    // message is what tells the two apart.
    EXPECT_EQ(program->get_ErrorMsg(), "Calibration Copy Not Written");
    EXPECT_NE(program->getConsole().find("so nothing is erased"), std::string::npos)
        << program->getConsole();
    EXPECT_EQ(store().erases, 0u);
    EXPECT_EQ(store().writes, 0u);
    // The file's 0x0666 must not have reached the flash, which shows the stop from the value's
    // side as well as from the counters.
    EXPECT_NE(lasting("EDGE_GAIN_R1"), 0x0666);
    EXPECT_EQ(controllerCalibration(), kPanelCalibration);
    EXPECT_TRUE(controller().state->touchProcessing);
  }
}

// One row for each way programming can fail, listed roughly in the order in which the item meets
// them. Each fault must give its own code, message and console line, and whatever failed, the item
// has to leave the controller as a working one: touch on, debug stream off.
TEST_F(SetupConfigTest, ProgrammingFailures) {
  using Knob = std::function<void(SetupConfigTest&)>;
  // A limit that outlasts the whole run, so both passes and the later read-back are refused.
  // TwoPassesOfLoadAndSend uses a short limit to let the second pass through.
  const auto farFuture = platform::TimePoint(std::chrono::hours(1000));
  const struct {
    const char* what;
    Knob knob;
    std::string strValue;  // empty: the test's file
    double option;
    std::uint32_t code;
    const char* message;
    const char* consoleLine;
  } cases[] = {
      {"no such file", {}, "absent.xml", 0, 1802, "Open File Error",
       "Warning: File error (file may be corrupted) !!"},
      {"damaged file",
       [](SetupConfigTest& t) { t.dir.write("station/damaged.xmls", "not enciphered"); },
       "damaged.xmls", 0, 1802, "Open File Error", "Warning: File error (file may be corrupted) !!"},
      {"image not taken", [](SetupConfigTest& t) { t.store().refuseImageWrite = true; }, "", 0,
       1803, "Reading Configuration Error", "Error loading configuration to Lumivane device."},
      {"identification writes refused in both passes",
       [farFuture](SetupConfigTest& t) { t.store().refuseRandomWritesUntil = farFuture; }, "", 0,
       1811, "Writing Identification Parameters Error", "Warning: Impossible to update parameter."},
      {"legacy firmware", [](SetupConfigTest& t) { t.setFirmware(2); }, "", 0, 1002,
       "Not support legacy model", "Warning: P-Flash feature is not supported in this version."},
      {"flash access refused",
       [](SetupConfigTest& t) {
         // Refuses the first of the unlock codes, which is enough to stop the item before it reads
         // the boot sector.
         t.controller().core->addVendorCommandHandler(lv_device::protocol::kFlashUnlockCode[0],
                                                     [](auto) { return false; });
       },
       "", 0, 1009, "Enable Flash Error", "Enable Flash Error."},
      {"boot sector unreadable",
       [](SetupConfigTest& t) {
         std::lock_guard lock(t.controller().flash->mutex);
         t.controller().flash->refuseReads = true;
       },
       "", 0, 1931, "Read Boot Sector Error", "Warning: Read boot sector error !!"},
      {"boot marker wrong",
       [](SetupConfigTest& t) { sim::setBootMarker(*t.controller().flash, {0x5D, 0x1C, 0x0B, 0x00}); },
       "", 0, 1932, "Boot Magic Number Error", "Stop: boot magic number error !!"},
      {"erase refused", [](SetupConfigTest& t) { t.store().refuseErase = true; }, "", 0, 1804,
       "Erasing Parameters Error",
       "Warning: Error in erasing the parameters in Flash.\r\nError code = 6"},
      {"write refused", [](SetupConfigTest& t) { t.store().refuseWrite = true; }, "", 0, 1805,
       "Writing Parameters Error", "Error in writing the new parameters in Flash.\r\nError code = 6"},
      {"flash load refused", [](SetupConfigTest& t) { t.store().refuseLoad = true; }, "", 0, 1807,
       "Reading Parameters Error", "Error in reading the parameters from Flash.\r\nError code = 6"},
      {"image not read back", [](SetupConfigTest& t) { t.store().refuseImageRead = true; }, "", 0,
       1808, "Writing Configuration Error", "Warning: Configuration error !!"},
      {"identification not read back",
       [farFuture](SetupConfigTest& t) { t.store().refuseRandomReadsUntil = farFuture; }, "", 0,
       1837, "Reading Identification Parameters Error After Updated",
       "Warning: Reading Identification  Parameters Error After Updated !!"},
      {"no identification table",
       [](SetupConfigTest& t) { t.device().m_RandomAccessParameters.clear(); }, "", 0, 1838,
       "Identification Parameters Is Null", "Warning: Identification Parameters Is Null !!"},
      {"a value reads back changed",
       [](SetupConfigTest& t) { t.store().readBackChanged[t.entryIndex("EDGE_GAIN_R1")] = 7; }, "",
       0, 1810, "Comparing XML Error", "Warning: CompareXML error !!"},
      {"controller keeps other XMLS ids",
       [](SetupConfigTest& t) {
         // The file carries no ids of its own, so the item works them out, and the controller then
         // reports another first id. Without the first line the row would not reach the digest
         // check that gives 1832.
         t.form.withXmlsIds = false;
         t.store().readBackChanged[t.entryIndex("XMLS_ID1")] = 0xBEEF;
       },
       "", 0, 1832, "Comparing XMLS_ID Error", "Warning: Comparing XMLS_ID error !!"},
      {"calibration of numbered parameters",
       [](SetupConfigTest& t) { t.setFirmware(0x25012345); }, "", 2, 1833,
       "Calibration Values Not Readable", "are not readable on this station"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    // The row before may have set withXmlsIds to false, and fresh() does not undo that. The serial
    // number is put back because a new form lacks the one from SetUp.
    form = FileForm{};
    form.random["Serial Number"] = "4711";
    // The knob comes before file(), as one of them changes `form` and the file must be written
    // from the changed form.
    if (c.knob) c.knob(*this);
    const std::string name = c.strValue.empty() ? file() : c.strValue;
    auto program = item(0, name, c.option);
    program->Execute();
    EXPECT_EQ(program->getState(), t_TState::Fail);
    EXPECT_EQ(program->get_Errorcode(), c.code);
    EXPECT_EQ(program->get_ErrorMsg(), c.message);
    EXPECT_NE(program->getConsole().find(c.consoleLine), std::string::npos) << program->getConsole();
    // Touch processing is given back and the debug stream stopped, whatever failed.
    const auto commands = controller().state->commands;
    // Guards back() on an empty list. The stop of the debug stream has to be the very last
    // command, so anything sent after it fails the next check.
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().code, lv_device::protocol::kCmdDebugStream);
    EXPECT_EQ(commands.back().value, 0);
    EXPECT_TRUE(controller().state->touchProcessing);
  }
}

TEST_F(SetupConfigTest, BootMarkerErrorIsLoggedAndShown) {
  sim::setBootMarker(*controller().flash, {0x5D, 0x1C, 0x0B, 0x00});
  auto program = item(0, file());
  program->Execute();
  // Each byte is printed in hex without a leading zero: 0x0B gives B and 0x00 gives 0.
  EXPECT_EQ(program->getLogContent(),
            "buffer[0] : 5D buffer[1] : 1C buffer[2] : B buffer[3] : 0\r\n");
  const auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Lumivane GUI - Message");
  EXPECT_EQ(boxes[0].text,
            "Serious error in checking the boot magic number!\nPlease keep the pcb board and "
            "contact the FAE!");
  // The marker is checked ahead of the erase, so a board with a wrong one keeps its parameters.
  EXPECT_EQ(store().erases, 0u);
}

// The file is loaded and sent twice, and the second pass decides. Failed writes of the first pass
// are neither reported nor counted when the second succeeds.
TEST_F(SetupConfigTest, TwoPassesOfLoadAndSend) {
  const struct {
    const char* what;
    // 5.5 seconds reach past the first pass's writes and end before those of the second. The value
    // depends on the waits between the passes and has to move with them.
    platform::Duration writesRefusedFor;  // from the start of the run
    t_TState state;
    std::uint32_t code;
    std::size_t impossibleLines;
  } cases[] = {
      // The first pass's writes fail, the second pass's go through: no error.
      {"first pass only", std::chrono::milliseconds(5500), t_TState::Pass, 0, 0},
      // Both passes fail: one line for each write that failed in the second pass.
      {"both passes", std::chrono::hours(1), t_TState::Fail, 1811, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    // Counted from the clock after fresh(), so the window starts with this row's run and not with
    // the test.
    store().refuseRandomWritesUntil = clock.now() + c.writesRefusedFor;
    auto program = item(0, file());
    program->Execute();
    EXPECT_EQ(program->getState(), c.state) << program->getConsole();
    EXPECT_EQ(program->get_Errorcode(), c.code);
    std::size_t lines = 0;
    // Each search starts one character past the last hit, so no line is counted twice.
    for (std::size_t at = 0;
         (at = program->getConsole().find("Warning: Impossible to update parameter.", at)) !=
         std::string::npos;
         ++at)
      ++lines;
    EXPECT_EQ(lines, c.impossibleLines);
  }
}

TEST_F(SetupConfigTest, ASecondLoadMakesGoodAFirstThatFailed) {
  const std::string name = file();
  // The text is saved before the file is removed, because the hook below writes it back during the
  // run.
  const std::string text = testsupport::readText(station() / name);
  std::filesystem::remove(station() / name);
  auto program = item(0, name);
  // The file shows up at the progress step that follows the first pass's load
  // (the prologue's step is the first).
  auto bar = std::make_shared<ProgressBar>();
  bool written = false;
  // The item reports its progress while it runs, which gives the test a point between the two
  // loads. Value 2 may be reported again, so `written` keeps the file from being written twice.
  bar->setChangedHandler([&](std::int32_t value, std::int32_t) {
    if (!written && value == 2) {
      written = true;
      dir.write("station/" + name, text);
    }
  });
  program->DefProgress(bar, std::make_shared<RichTextBox>());
  program->Execute();
  // If the progress steps were renumbered the file would not appear, and this line would name the
  // cause rather than leave just a failed item.
  EXPECT_TRUE(written);
  EXPECT_EQ(program->getState(), t_TState::Pass) << program->getConsole();
  EXPECT_EQ(program->get_Errorcode(), 0u);
  // The first pass's warning stays in the console although the error code is back at 0.
  EXPECT_NE(program->getConsole().find("Warning: File error (file may be corrupted) !!"),
            std::string::npos);
}

TEST_F(SetupConfigTest, FileWithoutItsOwnIdsIsCheckedByItsDigest) {
  // With no ids in the file, the item takes them from a digest and programs them. The name ends in
  // .xmls, so file() writes the enciphered form.
  form.withXmlsIds = false;
  auto program = item(0, file("panel.xmls"));
  program->Execute();
  ASSERT_EQ(program->getState(), t_TState::Pass) << program->getConsole();
  EXPECT_NE(program->getConsole().find("Compared successful !!"), std::string::npos);
  EXPECT_EQ(program->getConsole().find("Updated successful !!"), std::string::npos);
  // The digest of the file as stored, worked out apart from the item.
  const auto stored = testsupport::readBytes(station() / "panel.xmls");
  // The digest covers the bytes on disk, still enciphered, and not the XML inside them.
  const XmlsIds ids = xmlsIdsOf(stored);
  EXPECT_EQ(lasting("XMLS_ID1"), ids.XMLS_ID1);
  EXPECT_EQ(lasting("XMLS_ID2"), ids.XMLS_ID2);
}

// ---- the compare and its re-burns -----------------------------------------------------

struct ParameterFileCompare : SetupConfigTest {
  // The controller's flash holds the file `name` as programmed.
  void programmed(const std::string& name) {
    auto program = item(0, name);
    program->Execute();
    // A failed assertion leaves this helper but not the test that called it, so later failures
    // there may just follow from this one.
    ASSERT_EQ(program->getState(), t_TState::Pass) << program->getConsole();
    // Programming erased once; after the reset the counter holds the re-burns of the compare
    // alone.
    store().erases = 0;
  }
  // The text reads "name;option;count": the option and the number of re-burns the compare may use.
  // With the name alone there is no re-burn.
  std::unique_ptr<SetupConfig> compare(std::string strValue, double low = 0, double high = 0) {
    return item(1, std::move(strValue), low, high);
  }
};

TEST_F(ParameterFileCompare, MatchingFlashPassesWithoutReburning) {
  form.withXmlsIds = false;
  const std::string name = file();
  programmed(name);
  // The second text permits three re-burns, and a matching flash must use none of them.
  for (const std::string& strValue : {name, name + ";0;3"}) {
    auto check = compare(strValue);
    check->Execute();
    EXPECT_EQ(check->getState(), t_TState::Pass) << check->getConsole();
    EXPECT_NE(check->getConsole().find("Compared successful !!"), std::string::npos);
    EXPECT_EQ(check->getConsole().find("Reburn"), std::string::npos);
    EXPECT_EQ(store().erases, 0u);
    // The option and the count are split off, so both texts leave the bare file name.
    EXPECT_EQ(check->get_XMLFilePath(), name);
  }
}

TEST_F(ParameterFileCompare, ReburnsUpToTheCount) {
  const std::string name = file();
  programmed(name);
  // The first file is already written, so this changes the second one alone: the flash holds
  // `name` and is compared with `other`.
  form.values["EDGE_GAIN_R1"] = 0x0042;
  const std::string other = file("other.xml");
  // Makes this entry read as 0x0999 whatever is programmed, so no re-burn can pass its own check.
  const auto never = [this] { store().readBackChanged[entryIndex("EDGE_GAIN_C1")] = 0x0999; };
  const struct {
    const char* what;
    std::string strValue;
    bool alwaysDiffers;
    t_TState state;
    std::uint32_t code;
    std::uint32_t erases;
    const char* outcome;  // nullptr: no re-burn
  } cases[] = {
      {"count 0", other + ";0;0", false, t_TState::Fail, 2007, 0, nullptr},
      {"file name only", other, false, t_TState::Fail, 2007, 0, nullptr},
      {"re-burn mends it", other + ";0;2", false, t_TState::Pass, 2007, 1, "Reburn XML OK."},
      {"re-burns fail", other + ";0;2", true, t_TState::Fail, 1810, 2, "Reburn XML File Fail."},
      {"count above the cap", other + ";0;50", true, t_TState::Fail, 1810, 10,
       "Reburn XML File Fail."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The false reading has to go before programmed() runs, or the preparation would itself fail
    // with 1810. For the same reason never() is called after it.
    store().readBackChanged.clear();
    store().erases = 0;
    programmed(name);
    if (c.alwaysDiffers) never();
    auto check = compare(c.strValue);
    check->Execute();
    EXPECT_EQ(check->getState(), c.state) << check->getConsole();
    if (c.state == t_TState::Fail) {
      EXPECT_EQ(check->get_Errorcode(), c.code);
    }
    // Each attempt erases once, so this is the number of re-burns.
    EXPECT_EQ(store().erases, c.erases);
    if (c.outcome == nullptr) {
      EXPECT_EQ(check->getConsole().find("Reburn"), std::string::npos);
      continue;
    }
    EXPECT_NE(check->getConsole().find("Compare XML Fail. Reburn XML ...\r\n"), std::string::npos);
    EXPECT_NE(check->getConsole().find(std::string(c.outcome) + "\r\n"), std::string::npos);
    EXPECT_NE(check->getLogContent().find(std::string(c.outcome) + "\r\n"), std::string::npos);
    EXPECT_EQ(check->getConsole().find("taken as 10") != std::string::npos, c.erases == 10);
  }
}

// Re-burns that keep the calibration hand every attempt the panel's values as the
// controller held them, also those that read as negative 16-bit numbers.
TEST_F(ParameterFileCompare, EveryReburnKeepsTheRawCalibration) {
  const std::string name = file();
  form.values["EDGE_GAIN_R1"] = 0x0042;
  const std::string other = file("other.xml");
  const struct {
    const char* what;
    bool secondAttemptMends;
    t_TState state;
    const char* outcome;
  } cases[] = {
      {"both attempts fail", false, t_TState::Fail, "Reburn XML File Fail.\r\n"},
      {"the second attempt mends it", true, t_TState::Pass, "Reburn XML OK.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store().readBackChanged.clear();
    programmed(name);
    // Comes after programmed(), which puts the file's calibration into the flash and would
    // overwrite the panel's.
    calibratePanel();
    store().erases = 0;
    store().readBackChanged[entryIndex("EDGE_GAIN_C1")] = 0x0999;
    // Option 2 keeps the calibration, and two re-burns are allowed.
    auto check = compare(other + ";2;2");
    auto box = std::make_shared<RichTextBox>();
    int backups = 0;
    box->setChangedHandler([&](const std::string& text) {
      const std::string line = "Backup PFlash ...\r\n";
      if (!text.ends_with(line)) return;
      int seen = 0;
      for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++seen;
      // The handler gets the whole text and may be called again with nothing new at its end;
      // comparing the counts lets each backup line act once.
      if (seen == backups) return;
      backups = seen;
      // The second backup line means that the first attempt has failed and the second has yet to
      // be checked. Clearing the false reading here lets exactly the second one pass.
      if (backups == 2 && c.secondAttemptMends) store().readBackChanged.clear();
    });
    check->DefProgress(std::make_shared<ProgressBar>(), box);
    check->Execute();
    EXPECT_EQ(check->getState(), c.state) << check->getConsole();
    EXPECT_EQ(backups, 2);
    EXPECT_EQ(store().erases, 2u);
    EXPECT_NE(check->getConsole().find(c.outcome), std::string::npos) << check->getConsole();
    // After two rounds of reading, copying and writing, 0xFFFD and 0xFFF0 must come back as the
    // same words; a detour through signed numbers that lost the upper bits would show here.
    EXPECT_EQ(controllerCalibration(), kPanelCalibration);
  }
}

// A text value with capitals (the serial number "SN4711", an ASCII text) is
// programmed and compared as it stands: no compare failure, no re-burn.
TEST_F(ParameterFileCompare, TextWithCapitalsProgramsAndComparesEqual) {
  form.random["Serial Number"] = "SN4711";
  const std::string name = file();
  auto program = item(0, name);
  program->Execute();
  ASSERT_EQ(program->getState(), t_TState::Pass) << program->getConsole();
  {
    std::lock_guard lock(store().mutex);
    // Reads the raw bytes, since a compare that ignored case on both sides would hide a changed
    // letter. The lock is released before the next item runs.
    const auto held = store().getRandomAccess(sim::kSerialNumberAddress, 6);
    EXPECT_EQ(std::string(held.begin(), held.end()), "SN4711");
  }
  store().erases = 0;
  // Two re-burns are allowed on purpose: if the compare folded the case on one side, the mismatch
  // would show as an erase.
  auto check = compare(name + ";0;2");
  check->Execute();
  EXPECT_EQ(check->getState(), t_TState::Pass) << check->getConsole();
  EXPECT_EQ(check->get_Errorcode(), 0u);
  EXPECT_EQ(check->getConsole().find("Reburn"), std::string::npos);
  EXPECT_EQ(store().erases, 0u);
}

TEST_F(ParameterFileCompare, LimitsLeaveCalibrationAndTheReferenceEntryOut) {
  const std::string name = file();
  programmed(name);
  FileForm otherForm = form;
  // Two differences, one for each limit: the low limit leaves out the calibration, the high limit
  // the reference entry. With one limit set the other difference still fails the compare, so just
  // the row with both passes. No row re-burns, so the flash stays the same for all four.
  otherForm.values["CALIBRATION_A01"] = 0x0101;
  otherForm.values["AUTOCAL_GEN_CONF"] = 0x0009;
  form = otherForm;
  const std::string other = file("other.xml");
  const struct {
    double low, high;
    t_TState state;
  } cases[] = {{0, 0, t_TState::Fail}, {1, 0, t_TState::Fail}, {0, 1, t_TState::Fail},
               {1, 1, t_TState::Pass}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + " " + std::to_string(c.high));
    auto check = compare(other, c.low, c.high);
    check->Execute();
    EXPECT_EQ(check->getState(), c.state) << check->getConsole();
    EXPECT_EQ(check->get_BypassRefImg(), c.high > 0);
  }
}

TEST_F(ParameterFileCompare, CompareFailures) {
  const std::string name = file();
  const auto farFuture = platform::TimePoint(std::chrono::hours(1000));
  const struct {
    const char* what;
    std::function<void(ParameterFileCompare&)> knob;
    std::string strValue;
    std::uint32_t code;
    const char* message;
  } cases[] = {
      {"no such file", {}, "absent.xml;0;0", 2002, "Open File Error"},
      {"flash load refused", [](ParameterFileCompare& t) { t.store().refuseLoad = true; }, name, 2004,
       "Reading Parameters Error"},
      {"image not read", [](ParameterFileCompare& t) { t.store().refuseImageRead = true; }, name, 2005,
       "Writing Configuration Error"},
      {"identification not read",
       [farFuture](ParameterFileCompare& t) { t.store().refuseRandomReadsUntil = farFuture; }, name, 2008,
       "Reading Identification Parameters Error After Updated"},
      {"no identification table",
       [](ParameterFileCompare& t) { t.device().m_RandomAccessParameters.clear(); }, name, 2009,
       "Identification Parameters Is Null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    programmed(name);
    // Armed after programming, because these faults would stop the preparation too. They give
    // codes from 2002 up where programming gives 1802 and above for the same faults, so the code
    // tells which sequence failed.
    if (c.knob) c.knob(*this);
    auto check = compare(c.strValue);
    check->Execute();
    EXPECT_EQ(check->getState(), t_TState::Fail);
    EXPECT_EQ(check->get_Errorcode(), c.code);
    EXPECT_EQ(check->get_ErrorMsg(), c.message);
  }

  // Ids the controller keeps apart from the file's digest.
  fresh();
  form.withXmlsIds = false;
  const std::string withoutIds = file("without.xml");
  programmed(withoutIds);
  // The controller reports another second id than the file's digest gave. It is set after
  // programming, whose own check would otherwise fail first with 1832.
  store().readBackChanged[entryIndex("XMLS_ID2")] = 0x1111;
  auto check = compare(withoutIds);
  check->Execute();
  EXPECT_EQ(check->get_Errorcode(), 2010u);
  EXPECT_EQ(check->get_ErrorMsg(), "Comparing XMLS_ID Error");
}

}  // namespace
}  // namespace testprogram::testitem::itemtest
