// What the parameter-file item leaves in the kept folder: a calibration copy or
// a restore file stays only while it may hold the only copy of what the
// parameter flash held, that is once the item has begun to erase the flash and
// has not read back and compared what it wrote.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/items/kept_files.h"
#include "tests/engine/items/kept_file_reading.h"
#include "tests/engine/items/setup_config_fixture.h"

namespace testprogram::testitem::itemtest {
namespace {

namespace fs = std::filesystem;

struct KeptFilesOfTheItem : SetupConfigTest {
  // The files of the kept folder whose names begin with `prefix`.
  std::vector<fs::path> kept(std::string_view prefix) {
    std::vector<fs::path> found;
    std::error_code ec;
    const fs::path folder = KeptFilePath("calibration", 0, ".xmls").parent_path();
    for (const auto& entry : fs::directory_iterator(folder, ec))
      if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    return found;
  }
};

struct ProgrammingCase {
  const char* what;
  std::function<void(KeptFilesOfTheItem&)> knob;
  std::string strValue;  // empty: the test's file
  std::uint32_t code;
  bool calibrationKept;
};
std::ostream& operator<<(std::ostream& out, const ProgrammingCase& c) { return out << c.what; }

struct CalibrationCopy : KeptFilesOfTheItem, ::testing::WithParamInterface<ProgrammingCase> {};

TEST_P(CalibrationCopy, StaysOnlyOnceTheParameterFlashWasTouched) {
  const ProgrammingCase& c = GetParam();
  calibratePanel();
  if (c.knob) c.knob(*this);
  auto program = item(0, c.strValue.empty() ? file() : c.strValue, SetupConfig::kOptionKeepCalibration);
  program->Execute();
  EXPECT_EQ(program->getState(), t_TState::Fail);
  EXPECT_EQ(program->get_Errorcode(), c.code) << program->getConsole();
  EXPECT_EQ(kept("calibration-").size(), c.calibrationKept ? 1u : 0u);
  EXPECT_EQ(program->getConsole().find("The calibration before programming stays in") != std::string::npos,
            c.calibrationKept)
      << program->getConsole();
  if (c.calibrationKept) {
    // The flash may have lost it: the copy holds it.
    const auto copies = kept("calibration-");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copyValues(copies[0].string()), kPanelCalibration);
  } else {
    EXPECT_EQ(controllerCalibration(), kPanelCalibration) << "where it was";
  }
}

INSTANTIATE_TEST_SUITE_P(
    CodeTable, CalibrationCopy,
    ::testing::Values(
        ProgrammingCase{"no such file", {}, "absent.xml", 1802, false},
        ProgrammingCase{"image not taken", [](KeptFilesOfTheItem& t) { t.store().refuseImageWrite = true; }, "", 1803,
                        false},
        ProgrammingCase{"boot marker wrong",
                        [](KeptFilesOfTheItem& t) {
                          sim::setBootMarker(*t.controller().flash, {0x5D, 0x1C, 0x0B, 0x00});
                        },
                        "", 1932, false},
        ProgrammingCase{"erase refused", [](KeptFilesOfTheItem& t) { t.store().refuseErase = true; }, "", 1804,
                        true},
        ProgrammingCase{"write refused", [](KeptFilesOfTheItem& t) { t.store().refuseWrite = true; }, "", 1805,
                        true}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// A compare reads and never erases: its restore file guards nothing unless a
// re-burn then erased the flash and did not pass.
TEST_F(SetupConfigTest, AFailedCompareKeepsARestoreFileOnlyWhenItsReburnFailedAfterErasing) {
  const struct {
    const char* what;
    const char* reburn;    // the compare's option and count
    bool reburnsFail;      // every re-burn's write is refused
    bool restoreFileKept;
  } cases[] = {
      {"no re-burn", ";0;0", false, false},
      {"a re-burn that passes", ";0;1", false, false},
      {"a re-burn that fails after erasing", ";0;1", true, true},
  };
  const fs::path folder = KeptFilePath("calibration", 0, ".xmls").parent_path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fresh();
    form = FileForm{};
    form.random["Serial Number"] = "4711";
    const std::string name = file();
    auto program = item(0, name);
    program->Execute();
    ASSERT_EQ(program->getState(), t_TState::Pass) << program->getConsole();
    // The controller now holds one value other than the file's.
    controllerHolds("EDGE_GAIN_R1", 0x0123);
    if (c.reburnsFail) store().refuseWrite = true;
    auto check = item(1, name + c.reburn);
    check->Execute();
    EXPECT_EQ(check->getState() == t_TState::Pass, std::string(c.what) == "a re-burn that passes")
        << check->getConsole();
    std::size_t restoreFiles = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
      if (entry.path().filename().string().starts_with("tmpRestoreData-")) ++restoreFiles;
    EXPECT_EQ(restoreFiles, c.restoreFileKept ? 1u : 0u);
    EXPECT_EQ(check->getConsole().find("restore file stays in") != std::string::npos, c.restoreFileKept)
        << check->getConsole();
  }
}

}  // namespace
}  // namespace testprogram::testitem::itemtest
