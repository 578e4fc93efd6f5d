// The parameter-flash backup and restore of the firmware item, step by step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "device/controller/random_access_parameter.h"
#include "engine/parameter_files/parameter_file_codec.h"
#include "tests/engine/items/firmware_fixture.h"

namespace testprogram::testitem::firmwaretest {
namespace {

namespace fs = std::filesystem;

// Holds one firmware item, `fw`, which the tests drive through BackupConfig and RestoreConfig
// directly instead of through a whole run. A backup leaves its path in the item, and the later
// restore reads it from there, so both calls must go to the same item.
struct BackupTest : FirmwareFixture {
  std::shared_ptr<ProgFlash> fw;
  void SetUp() override {
    FirmwareFixture::SetUp();
    fw = item(0, "fw.bin", 0, 1);
  }
  // Runs `operation` on the item on a run thread, as the item does in a run.
  bool onRunThread(const std::function<bool()>& operation) {
    // Stays false if the operation is never reached, so a run that ends early counts as a failure.
    // Both `answer` and `runner` live on this stack frame, so runItem must have finished with them
    // before it returns.
    bool answer = false;
    OperationItem runner(device, [&] { answer = operation(); });
    station->runItem(runner);
    return answer;
  }
  // The random-access reads, or value writes, of the rest of the test are refused.
  void refuseRandomAccess(bool reads) {
    // The conditional picks one of two deadlines as an lvalue and sets it. TimePoint::max() keeps
    // the refusal in force however far a test moves the clock.
    parameterKnobs([reads](sim::ParameterStore& s) {
      (reads ? s.refuseRandomReadsUntil : s.refuseRandomWritesUntil) = platform::TimePoint::max();
    });
  }

  // Carries a plain function into a run: Execute does nothing but call it. onRunThread can use the
  // class above its definition because member function bodies are compiled once the enclosing
  // class is complete.
  class OperationItem : public TestItem {
   public:
    OperationItem(lv_device::LumivaneDevice& device, std::function<void()> body)
        : TestItem(0, 0, "op", &device), body_(std::move(body)) {}
    void Execute() override { body_(); }

   private:
    std::function<void()> body_;
  };
};

TEST_F(BackupTest, ABackupAndItsRestoreRoundTripThroughOneFile) {
  tunePanel(6 * 3 + 4, 0x44);
  const Bytes before = parameterFlash();
  ASSERT_TRUE(onRunThread([&] { return fw->BackupConfig(1900); })) << fw->getConsole();
  const fs::path file = fw->backupFile();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.parent_path(), dir / "kept") << "in the station folder, which outlasts a reboot";
  EXPECT_TRUE(file.filename().string().starts_with("param-fw-" + std::to_string(device.serialNo()) + "-20260102-"))
      << file;
  EXPECT_EQ(file.extension(), ".xmls");
  // The parameter flash is wiped, as programming wipes it.
  parameterKnobs([](sim::ParameterStore& s) { s.lasting.assign(s.lasting.size(), 0xFF); });

  ASSERT_TRUE(onRunThread([&] { return fw->RestoreConfig(true, false, 1900); })) << fw->getConsole();
  EXPECT_EQ(parameterFlash(), before);
  EXPECT_FALSE(fs::exists(file)) << "a verified restore frees its backup";
  EXPECT_TRUE(fw->backupFile().empty());
  EXPECT_TRUE(consoleHas(*fw, "Updated successful !!")) << "the demo table carries XMLS ids";
  for (const char* line : {"Reading Config ...", "Writing Configuration ...", "Reading Identification ...",
                           "Saving XMLS file ...", "Loading XMLS File ...", "Writing Identification ...",
                           "Erasing Config ...", "Writing Config ...", "Saving XML file ...",
                           "Comparing XML file ..."}) {
    EXPECT_TRUE(consoleHas(*fw, line)) << line;
  }
}

TEST_F(BackupTest, TwoBackupsOfOneControllerInOneMomentKeepTwoFiles) {
  ASSERT_TRUE(fw->BackupConfig(1900));
  const fs::path first = fw->backupFile();
  auto other = item(0, "fw.bin", 0, 1);
  // Advancing by zero keeps the clock where it was, so a name built from the serial number and the
  // time alone would be the same for both backups. Something more has to tell them apart, or the
  // second would overwrite the first.
  clock.advance(std::chrono::milliseconds(0));
  ASSERT_TRUE(other->BackupConfig(1900));
  EXPECT_NE(other->backupFile(), first);
  EXPECT_TRUE(fs::exists(first));
}

TEST_F(BackupTest, TheTemplateSearchGoesDownToRevisionZero) {
  // Revision 0x972 with only the revision-0 file of its upper part.
  fs::rename(dir / "conf/Config-321921400", dir / "conf/Config-321921024");
  {
    // The simulated controller's state is shared, so it is changed under its mutex. The inner
    // block releases the lock before BackupConfig, which talks to that same controller.
    std::lock_guard lock(controller.state->mutex);
    controller.state->identity.firmwareId = 0x13302972;
  }
  ASSERT_TRUE(fw->BackupConfig(1900)) << fw->getConsole();
}

// One way a backup or a restore fails: what the knob breaks, and the code,
// message and console line the failure carries.
struct FailureCase {
  const char* what;
  // Gets the whole fixture, so a row can break the files, the flash, the parameter store or the
  // device object.
  std::function<void(BackupTest&)> knob;
  std::uint32_t code;
  const char* message;
  const char* console;
};
// GoogleTest prints a parameter with this operator when a row fails; without it the report would
// show the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.what; }

// Adds GetParam to the backup fixture, so that one test body runs once for each row of the table.
struct BackupFailure : BackupTest, ::testing::WithParamInterface<FailureCase> {};

TEST_P(BackupFailure, FailsWithItsCodeAndTouchesNoFile) {
  const FailureCase& c = GetParam();
  c.knob(*this);
  ui.clear();
  std::uint32_t loadsBefore = 0;
  parameterKnobs([&](sim::ParameterStore& s) { loadsBefore = s.loads; });
  EXPECT_FALSE(onRunThread([&] { return fw->BackupConfig(1900); }));
  EXPECT_EQ(fw->get_Errorcode(), c.code);
  EXPECT_EQ(fw->get_ErrorMsg(), c.message);
  EXPECT_TRUE(consoleHas(*fw, c.console)) << fw->getConsole();
  EXPECT_TRUE(fw->backupFile().empty());
  EXPECT_TRUE(keptFiles("param-fw-").empty());
  if (c.code == 1912 || c.code == 1913) {
    parameterKnobs([&](sim::ParameterStore& s) { EXPECT_EQ(s.loads, loadsBefore) << "flash untouched"; });
  }
}

INSTANTIATE_TEST_SUITE_P(
    CodeTable, BackupFailure,
    ::testing::Values(
        FailureCase{"no template", [](BackupTest& t) { fs::remove(t.dir / "conf/Config-321921400"); }, 1912,
                   "Open Default XML File Error", "Warning: Open Default XML File Error !!"},
        FailureCase{"template not enciphered",
                   [](BackupTest& t) { t.dir.write("conf/Config-321921400", "<Configuration/>"); }, 1913,
                   "Load Default XML File Error", ""},
        FailureCase{"flash access refused",
                   [](BackupTest& t) { t.flashKnobs([](sim::FlashSide& f) { f.refuseUnlock = true; }); }, 1009,
                   "Enable Flash Error", "Enable Flash Error."},
        FailureCase{"load refused",
                   [](BackupTest& t) { t.parameterKnobs([](sim::ParameterStore& s) { s.refuseLoad = true; }); },
                   1915, "Reading Parameters Error",
                   "Error in reading the parameters from Flash.\r\nError code = 6"},
        FailureCase{"parameter read refused",
                   [](BackupTest& t) { t.parameterKnobs([](sim::ParameterStore& s) { s.refuseImageRead = true; }); }, 1916,
                   "Writing Configuration Error", "Warning: Configuration error !!"},
        FailureCase{"random-access read refused", [](BackupTest& t) { t.refuseRandomAccess(true); }, 1917,
                   "Reading Identification Parameters Error",
                   "Warning: Reading Identification  Parameters Error After Updated !!"},
        FailureCase{"no random-access table", [](BackupTest& t) { t.device.m_RandomAccessParameters.clear(); },
                   1918, "Identification Parameters Is Null", "Warning: Identification Parameters Is Null !!"},
        FailureCase{"kept folder unusable", [](BackupTest& t) { t.dir.write("kept", "x"); }, 1919,
                   "Saving XML File Error", "kept exists but is not a folder"}),
    RowName());

TEST_F(BackupTest, ARefusedControllerIsNotBackedUp) {
  // The refused-firmware text alone is enough to stop the backup; nothing else in the set-up is
  // broken.
  device.m_RefusedFirmwareText.set("S1.3.30");
  EXPECT_FALSE(onRunThread([&] { return fw->BackupConfig(1900); }));
  EXPECT_TRUE(ui.sawText("Security Key Feedback Error !!"));
  EXPECT_EQ(fw->get_Errorcode(), 0u) << "no code of its own: the firmware item reports 1911";
  EXPECT_TRUE(fw->backupFile().empty());
}

// Shares the row type with the backup failures, but here the knob is turned between a good backup
// and its restore.
struct RestoreFailure : BackupTest, ::testing::WithParamInterface<FailureCase> {};

TEST_P(RestoreFailure, FailsWithItsCodeAndKeepsTheBackup) {
  const FailureCase& c = GetParam();
  // The backup has to be made before the knob is applied, because several knobs would break it
  // too. With refuseLoad, for example, a backup fails with 1915, while the restore tested here
  // fails with 1927.
  ASSERT_TRUE(fw->BackupConfig(1900));
  const fs::path file = fw->backupFile();
  c.knob(*this);
  EXPECT_FALSE(onRunThread([&] { return fw->RestoreConfig(true, false, 1900); }));
  EXPECT_EQ(fw->get_Errorcode(), c.code);
  EXPECT_EQ(fw->get_ErrorMsg(), c.message);
  EXPECT_TRUE(consoleHas(*fw, c.console)) << fw->getConsole();
  EXPECT_EQ(fw->backupFile(), file);
  // Code 1921 is left out because one of its two rows deletes the backup itself, so the file
  // cannot be expected to exist there.
  if (c.code != 1921) {
    EXPECT_TRUE(fs::exists(file)) << "kept until a restore is verified";
  }
}

INSTANTIATE_TEST_SUITE_P(
    CodeTable, RestoreFailure,
    ::testing::Values(
        FailureCase{"backup gone", [](BackupTest& t) { fs::remove(t.fw->backupFile()); }, 1921, "Open File Error",
                    "Warning: File error (file may be corrupted) !!"},
        FailureCase{"foreign file in its place",
                    [](BackupTest& t) {
                      ParameterFileCodec codec(ParameterFileTarget::of(t.device), false);
                      XXMLSTRUCT image;
                      ASSERT_TRUE(codec.LoadXMLS(t.fw->backupFile().string(), true, false, "", image));
                      ASSERT_TRUE(codec.SaveXMLS(t.fw->backupFile().string(), "0000", image));
                    },
                    1921, "Open File Error", "Warning: File error (file may be corrupted) !!"},
        FailureCase{"parameter send refused",
                    [](BackupTest& t) { t.parameterKnobs([](sim::ParameterStore& s) { s.refuseImageWrite = true; }); }, 1925,
                    "Reading Configuration Error", "Error loading configuration to Lumivane device."},
        FailureCase{"random-access write refused", [](BackupTest& t) { t.refuseRandomAccess(false); }, 1922,
                    "Writing Identification Parameters Error", "Warning: Impossible to update parameter."},
        FailureCase{"legacy model", [](BackupTest& t) { t.device.set_firmwareId(2); }, 1002,
                    "Not support legacy model", "Warning: P-Flash feature is not supported in this version."},
        FailureCase{"flash access refused",
                    [](BackupTest& t) { t.flashKnobs([](sim::FlashSide& f) { f.refuseUnlock = true; }); }, 1009,
                    "Enable Flash Error", "Enable Flash Error."},
        FailureCase{"erase refused",
                    [](BackupTest& t) { t.parameterKnobs([](sim::ParameterStore& s) { s.refuseErase = true; }); },
                    1923, "Erasing Parameters Error",
                    "Warning: Error in erasing the parameters in Flash.\r\nError code = 6"},
        FailureCase{"write refused",
                    [](BackupTest& t) { t.parameterKnobs([](sim::ParameterStore& s) { s.refuseWrite = true; }); },
                    1924, "Writing Parameters Error", "Error in writing the new parameters in Flash.\r\nError code = 6"},
        FailureCase{"load refused",
                    [](BackupTest& t) { t.parameterKnobs([](sim::ParameterStore& s) { s.refuseLoad = true; }); },
                    1927, "Reading Parameters Error", "Error in reading the parameters from Flash.\r\nError code = 6"},
        FailureCase{"read-back refused",
                    [](BackupTest& t) { t.parameterKnobs([](sim::ParameterStore& s) { s.refuseImageRead = true; }); }, 1928,
                    "Writing Configuration Error", "Warning: Configuration error !!"},
        FailureCase{"identification read-back refused", [](BackupTest& t) { t.refuseRandomAccess(true); }, 1926,
                    "Reading Identification Parameters Error",
                    "Warning: Reading Identification  Parameters Error After Updated !!"},
        FailureCase{"identification values lost and not taken again",
                    [](BackupTest& t) {
                      // The update emptied the serial number, and the controller
                      // answers the restore's writes without keeping them.
                      t.parameterKnobs([](sim::ParameterStore& s) {
                        s.putRandomAccess(sim::kSerialNumberAddress,
                                          std::vector<std::uint8_t>(sim::kSerialNumberBytes, 0));
                        s.dropRandomWrites = true;
                      });
                    },
                    1931, "Comparing XML Error", "Warning: CompareXML error !!"},
        FailureCase{"flash does not keep a value",
                    [](BackupTest& t) {
                      t.parameterKnobs([](sim::ParameterStore& s) { s.readBackChanged[4] = 0xBEEF; });
                    },
                    1931, "Comparing XML Error", "Warning: CompareXML error !!"}),
    RowName());

// The file a restore leaves to check it by stays only beside a backup that is
// kept: a verified restore removes both, so panel after panel leaves none.
TEST_F(BackupTest, TheRestoreCheckFileGoesWithItsBackup) {
  for (int panel = 0; panel < 3; ++panel) {
    SCOPED_TRACE(panel);
    ASSERT_TRUE(onRunThread([&] { return fw->BackupConfig(1900); })) << fw->getConsole();
    ASSERT_TRUE(onRunThread([&] { return fw->RestoreConfig(true, false, 1900); })) << fw->getConsole();
    EXPECT_TRUE(keptFiles("param-fw-").empty());
    EXPECT_TRUE(keptFiles("tmpStavlo-").empty());
    clock.advance(std::chrono::seconds(1));
  }

  // A restore that is not verified keeps its backup and the check file beside it;
  // trying again replaces that check file, and the verified try removes both.
  ASSERT_TRUE(onRunThread([&] { return fw->BackupConfig(1900); }));
  parameterKnobs([](sim::ParameterStore& s) { s.readBackChanged[4] = 0xBEEF; });
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(onRunThread([&] { return fw->RestoreConfig(true, false, 1900); }));
    EXPECT_EQ(keptFiles("param-fw-").size(), 1u);
    EXPECT_EQ(keptFiles("tmpStavlo-").size(), 1u);
  }
  parameterKnobs([](sim::ParameterStore& s) { s.readBackChanged.clear(); });
  ASSERT_TRUE(onRunThread([&] { return fw->RestoreConfig(true, false, 1900); })) << fw->getConsole();
  EXPECT_TRUE(keptFiles("param-fw-").empty());
  EXPECT_TRUE(keptFiles("tmpStavlo-").empty());
}

TEST_F(BackupTest, AfterAFailedEraseNothingMoreIsWrittenAndTouchIsBackOn) {
  ASSERT_TRUE(fw->BackupConfig(1900));
  parameterKnobs([](sim::ParameterStore& s) { s.refuseErase = true; });
  std::uint32_t writes = 0, loads = 0;
  // The backup may have moved these counters already, so they are noted after it and compared with
  // their values after the failed restore.
  parameterKnobs([&](sim::ParameterStore& s) {
    writes = s.writes;
    loads = s.loads;
  });
  EXPECT_FALSE(fw->RestoreConfig(true, false, 1900));
  parameterKnobs([&](sim::ParameterStore& s) {
    // Once the erase is refused, the restore must stop: no write on top of unerased flash and no
    // load of the parameters afterwards.
    EXPECT_EQ(s.writes, writes);
    EXPECT_EQ(s.loads, loads);
  });
  EXPECT_FALSE(consoleHas(*fw, "Comparing XML file ..."));
  std::lock_guard lock(controller.state->mutex);
  // A restore that gives up half way must still leave touch processing switched on, or the panel
  // would stay dead after the failure. The lock lasts to the end of the test, so no call to the
  // controller follows it.
  EXPECT_TRUE(controller.state->touchProcessing);
}

}  // namespace
}  // namespace testprogram::testitem::firmwaretest
