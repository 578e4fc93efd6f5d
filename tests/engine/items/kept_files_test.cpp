// The names of the files a setup item keeps for the panel.

#include "engine/items/kept_files.h"

#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace
}  // namespace testprogram::testitem
