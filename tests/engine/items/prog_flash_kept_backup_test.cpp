// The parameter-flash backups a firmware run leaves in the kept folder, and
// what the next run on that controller does with them: it erases nothing while
// one of them was never restored, a backup of a parameter flash that reads
// erased is none, and a backup of a flash the run never touched goes again.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "device/controller/controller_protocol.h"
#include "engine/items/setup_config.h"
#include "platform/keys.h"
#include "support/file_text.h"
#include "tests/engine/items/firmware_fixture.h"

namespace testprogram::testitem::firmwaretest {
namespace {

namespace fs = std::filesystem;
namespace layout = flash::layout;

// Entry 3 of the parameter image: its value's low byte, as a calibration left it.
constexpr std::size_t kTunedByte = 6 * 3 + 4;
constexpr std::uint8_t kTunedValue = 0x4E;

constexpr std::uint32_t kUnrestoredBackupCode = 1935;

struct KeptBackups : FirmwareFixture {
  Bytes tuned;

  void SetUp() override {
    FirmwareFixture::SetUp();
    tunePanel(kTunedByte, kTunedValue);
    tuned = parameterFlash();
    writeFirmware("fw.bin", 0x2000, 23);
  }

  // An earlier run that erased the parameter flash and then failed: its backup
  // stays in the kept folder, and the panel's tuning is only there.
  fs::path earlierRunLeftABackup() {
    flashKnobs([](sim::FlashSide& f) { f.refuseErase = true; });
    auto earlier = item(0, "fw.bin", 0, 2);
    run(*earlier);
    flashKnobs([](sim::FlashSide& f) { f.refuseErase = false; });
    EXPECT_EQ(earlier->get_Errorcode(), 1904u) << earlier->getConsole();
    const auto kept = keptFiles("param-fw-");
    EXPECT_EQ(kept.size(), 1u);
    return kept.empty() ? fs::path() : kept[0];
  }
  std::uint32_t parameterErases() {
    std::uint32_t n = 0;
    parameterKnobs([&](sim::ParameterStore& s) { n = s.erases; });
    return n;
  }
  std::string serial() const { return std::to_string(device.serialNo()); }
};

// Every way the firmware item erases the parameter flash.
struct EraseCase {
  const char* what;
  std::uint32_t subType;
  const char* params;
  double high;
};
std::ostream& operator<<(std::ostream& out, const EraseCase& c) { return out << c.what; }

struct AnUnrestoredBackup : KeptBackups, ::testing::WithParamInterface<EraseCase> {};

TEST_P(AnUnrestoredBackup, StopsTheItemBeforeAnythingIsErasedAndNamesTheFile) {
  const EraseCase& c = GetParam();
  const fs::path kept = earlierRunLeftABackup();
  ASSERT_FALSE(kept.empty());
  // The flash as the earlier run left it: erased.
  parameterKnobs([](sim::ParameterStore& s) { s.lasting.assign(s.lasting.size(), 0xFF); });
  writeFirmware("other.bin", 0x2000, 24);
  const Bytes firmware = firmwareBlock(layout::kSectorBytes);
  const std::uint32_t erases = parameterErases();

  auto fw = item(c.subType, c.params, 0, c.high);
  run(*fw);
  EXPECT_EQ(fw->getState(), t_TState::Fail) << fw->getConsole();
  EXPECT_EQ(fw->get_Errorcode(), kUnrestoredBackupCode);
  EXPECT_NE(fw->get_ErrorMsg().find(kept.filename().string()), std::string::npos) << fw->get_ErrorMsg();
  EXPECT_TRUE(consoleHas(*fw, kept.string())) << fw->getConsole();
  // The log says how the engineer puts it back.
  const std::string log = fw->getLogContent();
  EXPECT_NE(log.find(kept.string()), std::string::npos) << log;
  EXPECT_NE(log.find("SetupConfig"), std::string::npos) << log;
  EXPECT_EQ(parameterErases(), erases) << "the parameter flash is not erased";
  EXPECT_EQ(firmwareBlock(layout::kSectorBytes), firmware) << "the firmware is not erased";
  EXPECT_EQ(keptFiles("param-fw-"), std::vector<fs::path>{kept}) << "no backup of the erased flash";
}

INSTANTIATE_TEST_SUITE_P(
    EveryErasingItem, AnUnrestoredBackup,
    ::testing::Values(EraseCase{"programming with backup", 0, "other.bin", 2},
                      EraseCase{"programming without backup", 0, "other.bin", 0},
                      EraseCase{"re-burn with backup", 1, "other.bin;1;1", 0},
                      EraseCase{"re-burn without backup", 1, "other.bin;0;1", 0}),
    RowName());

// A controller has one serial number in a run, the one its connection settled
// on (here 4711, where its identification report says 74565): the backup names
// its file by it and the lookup finds the file by it, however often the
// identification report is read again in between.
TEST_F(KeptBackups, TheBackupIsFoundByTheSerialNumberItsNameWasMadeFrom) {
  device.set_serialNo(4711);
  const fs::path kept = earlierRunLeftABackup();
  ASSERT_FALSE(kept.empty());
  EXPECT_TRUE(kept.filename().string().starts_with("param-fw-4711-")) << kept;
  auto fw = item(0, "fw.bin", 0, 2);
  run(*fw);
  EXPECT_EQ(fw->get_Errorcode(), kUnrestoredBackupCode) << fw->getConsole();
}

// What the log line says works: a parameter-file item pointed at the kept file
// brings the panel's tuning back.
TEST_F(KeptBackups, AParameterFileItemNamingTheBackupPutsItBack) {
  const fs::path kept = earlierRunLeftABackup();
  ASSERT_FALSE(kept.empty());
  parameterKnobs([](sim::ParameterStore& s) { s.lasting.assign(s.lasting.size(), 0xFF); });
  auto back = std::make_shared<SetupConfig>(0, 0, "parameters", &device);
  back->set_StrValue(kept.string());
  back->set_LowLimit(0);
  back->DefProgress(bar, box);
  station->attach(*back);
  station->runItem(*back);
  EXPECT_EQ(back->getState(), t_TState::Pass) << back->getConsole();
  EXPECT_EQ(parameterFlash()[kTunedByte], kTunedValue) << "the panel's tuning is back";
}

// Only this controller's backups count, by the whole serial number; the check
// file beside a backup is no backup.
TEST_F(KeptBackups, OtherFilesOfTheKeptFolderDoNotStopTheItem) {
  fs::create_directories(dir / "kept");
  const std::string stamp = "-20260101-000000.xmls";
  const std::string others[] = {"param-fw-" + serial() + "0" + stamp, "param-fw-1" + serial() + stamp,
                                "tmpStavlo-param-fw-" + serial() + stamp, "calibration-" + serial() + stamp,
                                "param-fw-" + serial() + "-20260101-000000.xml"};
  for (const std::string& name : others) dir.write("kept/" + name, "another file");
  auto fw = item(0, "fw.bin", 0, 2);
  run(*fw);
  EXPECT_EQ(fw->getState(), t_TState::Pass) << fw->getConsole();
  EXPECT_EQ(parameterFlash(), tuned);
}

TEST_F(KeptBackups, ABackupOfAnErasedParameterFlashIsNone) {
  parameterKnobs([](sim::ParameterStore& s) { s.lasting.assign(s.lasting.size(), 0xFF); });
  const std::uint32_t erases = parameterErases();
  auto fw = item(0, "fw.bin", 0, 2);
  run(*fw);
  EXPECT_EQ(fw->getState(), t_TState::Fail) << fw->getConsole();
  EXPECT_EQ(fw->get_Errorcode(), 1911u);
  EXPECT_TRUE(consoleHas(*fw, "Warning: the parameter flash reads erased")) << fw->getConsole();
  EXPECT_NE(fw->getLogContent().find("PFlash Reads Erased"), std::string::npos) << fw->getLogContent();
  EXPECT_FALSE(consoleHas(*fw, "Updated successful !!"));
  EXPECT_EQ(parameterErases(), erases) << "nothing erased";
  EXPECT_TRUE(keptFiles("param-fw-").empty()) << "no backup of the erased pattern";
}

// A failure of the station's own is no answer of the controller's: in recovery
// mode too the item fails before it erases anything.
struct StationSideCase {
  const char* what;
  std::function<void(KeptBackups&)> knob;
};
std::ostream& operator<<(std::ostream& out, const StationSideCase& c) { return out << c.what; }

struct RecoveryBackupOfTheStation : KeptBackups, ::testing::WithParamInterface<StationSideCase> {
  std::optional<platform::Keys> lacking;
  std::optional<platform::ScopedKeys> installedLacking;

  void SetUp() override {
    KeptBackups::SetUp();
    ASSERT_NO_FATAL_FAILURE(enterRecoveryMode());
  }
};

TEST_P(RecoveryBackupOfTheStation, FailsTheItemBeforeAnythingIsErased) {
  GetParam().knob(*this);
  const std::uint32_t erases = parameterErases();
  auto fw = item(0, "fw.bin", 0, 2);
  run(*fw);
  EXPECT_EQ(fw->getState(), t_TState::Fail) << fw->getConsole();
  EXPECT_EQ(fw->get_Errorcode(), 1911u);
  EXPECT_FALSE(consoleHas(*fw, "programming goes on without one")) << fw->getConsole();
  EXPECT_EQ(parameterErases(), erases);
  EXPECT_EQ(parameterFlash(), tuned);
}

INSTANTIATE_TEST_SUITE_P(
    StationFailures, RecoveryBackupOfTheStation,
    ::testing::Values(StationSideCase{"kept folder unusable", [](KeptBackups& t) { t.dir.write("kept", "x"); }},
                      StationSideCase{"keys lack the backup's authentication",
                                      [](KeptBackups& t) {
                                        // The demo keys without the backup's authentication text.
                                        auto& self = static_cast<RecoveryBackupOfTheStation&>(t);
                                        std::string keys = testsupport::readText(fs::path(LV_SOURCE_DIR) / "data/keys.ini");
                                        const std::size_t at = keys.find("AuthenticationHash=");
                                        ASSERT_NE(at, std::string::npos);
                                        keys.erase(at, keys.find('\n', at) - at);
                                        self.lacking.emplace(platform::Keys::fromFile(t.dir.write("lacking.ini", keys)));
                                        self.installedLacking.emplace(*self.lacking);
                                      }},
                      StationSideCase{"no controller configuration",
                                      [](KeptBackups& t) { fs::remove(t.dir / "conf/Config-321921400"); }}),
    RowName());

// Recovery is how a controller without firmware comes back, and a backup can
// only be put back through firmware: the controller in recovery mode is
// programmed, and the item fails, naming the backup.
TEST_F(KeptBackups, AControllerInRecoveryModeIsProgrammedButNotPassedWhileItsBackupIsKept) {
  const fs::path kept = earlierRunLeftABackup();
  ASSERT_FALSE(kept.empty());
  ASSERT_NO_FATAL_FAILURE(enterRecoveryMode());

  auto fw = item(0, "fw.bin", 0, 2);
  run(*fw);
  EXPECT_EQ(fw->getState(), t_TState::Fail) << fw->getConsole();
  EXPECT_EQ(fw->get_Errorcode(), kUnrestoredBackupCode);
  EXPECT_EQ(device.firmwareId(), 0x13302178u) << "back with its firmware";
  EXPECT_TRUE(consoleHas(*fw, kept.string())) << fw->getConsole();
  EXPECT_TRUE(fs::exists(kept));
}

// A parameter flash erased without a backup to restore is said on the console
// and in the log; one with a backup says nothing of the kind.
struct UnrestoredCase {
  const char* what;
  std::uint32_t subType;
  const char* params;
  double high;
  bool said;
};
std::ostream& operator<<(std::ostream& out, const UnrestoredCase& c) { return out << c.what; }

struct ErasedWithoutBackup : KeptBackups, ::testing::WithParamInterface<UnrestoredCase> {};

TEST_P(ErasedWithoutBackup, IsSaidOnTheConsoleAndInTheLog) {
  const UnrestoredCase& c = GetParam();
  writeFirmware("other.bin", 0x2000, 25);
  auto fw = item(c.subType, c.params, 0, c.high);
  run(*fw);
  EXPECT_EQ(fw->getState(), t_TState::Pass) << fw->getConsole();
  EXPECT_EQ(consoleHas(*fw, "Warning: the parameter flash was erased and not restored"), c.said)
      << fw->getConsole();
  EXPECT_EQ(fw->getLogContent().find("PFlash Erased, Not Restored.") != std::string::npos, c.said)
      << fw->getLogContent();
}

INSTANTIATE_TEST_SUITE_P(
    Options, ErasedWithoutBackup,
    ::testing::Values(UnrestoredCase{"programming without backup", 0, "other.bin", 0, true},
                      UnrestoredCase{"programming with backup", 0, "other.bin", 1, false},
                      UnrestoredCase{"re-burn without backup", 1, "other.bin;0;1", 0, true},
                      UnrestoredCase{"re-burn with backup", 1, "other.bin;1;1", 0, false}),
    RowName());

// A backup guards the parameter flash only once the item has begun to erase it:
// a failure before that leaves no backup behind; one after it keeps it.
struct FailureCase {
  const char* what;
  std::function<void(KeptBackups&)> knob;
  std::uint32_t code;
  bool kept;
};
std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.what; }

struct BackupOfAFailedRun : KeptBackups, ::testing::WithParamInterface<FailureCase> {};

TEST_P(BackupOfAFailedRun, StaysOnlyWhenTheParameterFlashWasTouched) {
  const FailureCase& c = GetParam();
  c.knob(*this);
  auto fw = item(0, "fw.bin", 0, 2);
  run(*fw);
  EXPECT_EQ(fw->getState(), t_TState::Fail) << fw->getConsole();
  EXPECT_EQ(fw->get_Errorcode(), c.code);
  EXPECT_EQ(keptFiles("param-fw-").size(), c.kept ? 1u : 0u);
  EXPECT_EQ(consoleHas(*fw, "Warning: the parameter-flash backup is kept in "), c.kept) << fw->getConsole();
  if (!c.kept) {
    EXPECT_EQ(parameterFlash(), tuned) << "the panel's tuning is where it was";
  }
}

INSTANTIATE_TEST_SUITE_P(
    CodeTable, BackupOfAFailedRun,
    ::testing::Values(
        FailureCase{"no firmware file", [](KeptBackups& t) { fs::remove(t.dir / "fw.bin"); }, 1902, false},
        FailureCase{"boot marker wrong",
                    [](KeptBackups& t) { sim::setBootMarker(*t.controller.flash, {0, 0, 0, 0}); }, 1932, false},
        FailureCase{"parameter-flash erase refused",
                    [](KeptBackups& t) { t.parameterKnobs([](sim::ParameterStore& s) { s.refuseErase = true; }); },
                    1903, true},
        FailureCase{"firmware erase refused",
                    [](KeptBackups& t) { t.flashKnobs([](sim::FlashSide& f) { f.refuseErase = true; }); }, 1904,
                    true}),
    RowName());

}  // namespace
}  // namespace testprogram::testitem::firmwaretest
