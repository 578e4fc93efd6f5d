// The names of the files a setup item keeps for the panel.

#include "engine/items/kept_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <fstream>

#include "platform/paths.h"
#include "platform/virtual_clock.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace testprogram::testitem {
namespace {

namespace fs = std::filesystem;

struct KeptFilesTest : ::testing::Test {
  platform::VirtualClock clock;
  platform::ScopedClock installedClock{clock};
  TempDir dir;
  ScopedEnv privateRoot{"XDG_RUNTIME_DIR", (dir.path() / "run").string()};

  void SetUp() override {
    fs::create_directories(dir.path() / "run");
    fs::permissions(dir.path() / "run", fs::perms::owner_all);
    fs::create_directories(dir.path() / "station");
    platform::setProgramFolderForTesting(dir.path() / "station");
  }
  void TearDown() override { platform::setProgramFolderForTesting(std::nullopt); }
};

TEST_F(KeptFilesTest, ANameAlreadyTakenGetsTheNextNumberEvenByALinkThatPointsNowhere) {
  const fs::path first = KeptFilePath("param-fw", 4660, ".xmls");
  // In the station folder, which outlasts a reboot, not in a temp folder.
  EXPECT_EQ(first.parent_path(), dir.path() / "station" / "kept");
  const std::string name = first.filename().string();
  EXPECT_TRUE(name.starts_with("param-fw-4660-")) << name;
  EXPECT_EQ(first.extension(), ".xmls");

  // A save must never write through a link, whatever it points at.
  fs::create_symlink(dir.path() / "nowhere" / "target.xmls", first);
  const fs::path second = KeptFilePath("param-fw", 4660, ".xmls");
  EXPECT_EQ(second.filename().string(), first.stem().string() + "-2.xmls");

  std::ofstream(second) << "kept";
  EXPECT_EQ(KeptFilePath("param-fw", 4660, ".xmls").filename().string(), first.stem().string() + "-3.xmls");
}

// A controller's backups are found by the whole serial number of their names;
// a link, a folder or another kind of kept file is none.
TEST_F(KeptFilesTest, TheBackupsOfAControllerAreFoundByTheirWholeSerialNumber) {
  const fs::path kept = dir.path() / "station" / "kept";
  fs::create_directories(kept);
  fs::permissions(kept, fs::perms::owner_all);
  const std::string stamp = "-20260101-000000";
  const struct {
    std::string name;
    bool ofSerial4660;
    bool aBackup;
  } files[] = {
      {"param-fw-4660" + stamp + ".xmls", true, true},
      {"param-fw-4660" + stamp + "-2.xmls", true, true},
      {"param-fw-46600" + stamp + ".xmls", false, true},
      {"param-fw-466" + stamp + ".xmls", false, true},
      {"param-fw-4660" + stamp + ".xml", false, false},
      {"tmpStavlo-param-fw-4660" + stamp + ".xmls", false, false},
      {"calibration-4660" + stamp + ".xmls", false, false},
  };
  std::vector<fs::path> ofSerial, backups;
  for (const auto& f : files) {
    std::ofstream(kept / f.name) << "kept";
    if (f.ofSerial4660) ofSerial.push_back(kept / f.name);
    if (f.aBackup) backups.push_back(kept / f.name);
  }
  fs::create_symlink(kept / files[0].name, kept / ("param-fw-4660" + stamp + "-3.xmls"));
  fs::create_directory(kept / ("param-fw-4660" + stamp + "-4.xmls"));
  std::sort(ofSerial.begin(), ofSerial.end());
  std::sort(backups.begin(), backups.end());
  EXPECT_EQ(KeptBackups(4660), ofSerial);
  EXPECT_EQ(KeptBackups(), backups);
  EXPECT_EQ(KeptFiles(kCalibrationStem, kCalibrationExtension, 4660),
            std::vector<fs::path>{kept / ("calibration-4660" + stamp + ".xmls")});
  EXPECT_TRUE(KeptBackups(1).empty());
}

}  // namespace
}  // namespace testprogram::testitem
