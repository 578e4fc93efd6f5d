#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0);
  return st.st_mode & 07777;
}

}  // namespace

TEST(FromWindowsName, MapsEveryBackslashAndNothingElse) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"fw.bin", "fw.bin"},
      {"\\conf\\Config-123", "/conf/Config-123"},
      {"C:\\temp\\a b.xml", "C:/temp/a b.xml"},
      {"dir/mixed\\name", "dir/mixed/name"},
      {"\\\\server\\share", "//server/share"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::fromWindowsName(c.in), c.out) << c.in;
}

TEST(ProgramFolder, IsTheExecutablesFolderUnlessOverridden) {
  ScopedEnv noEnv("LUMIVANE_STATION_DIR", std::nullopt);
  EXPECT_EQ(platform::programFolder(), fs::read_symlink("/proc/self/exe").parent_path());

  ScopedEnv env("LUMIVANE_STATION_DIR", "/opt/station");
  EXPECT_EQ(platform::programFolder(), fs::path("/opt/station"));

  platform::setProgramFolderForTesting(fs::path("/pinned"));
  EXPECT_EQ(platform::programFolder(), fs::path("/pinned"));
  platform::setProgramFolderForTesting(std::nullopt);
  EXPECT_EQ(platform::programFolder(), fs::path("/opt/station"));
}

TEST(ProgramFolder, ARelativeSettingIsMadeAbsoluteOnceAndStaysSo) {
  TempDir started;
  TempDir elsewhere;
  const fs::path before = fs::current_path();
  const std::string relative = "station-" + started.path().filename().string();
  fs::current_path(started.path());
  ScopedEnv env("LUMIVANE_STATION_DIR", relative);
  const fs::path first = platform::programFolder();
  // The station starts tools inside the folder: what it checked from here must
  // still be the same place from there.
  fs::current_path(elsewhere.path());
  const fs::path later = platform::programFolder();
  fs::current_path(before);
  EXPECT_TRUE(first.is_absolute()) << first;
  EXPECT_EQ(first, started.path() / relative);
  EXPECT_EQ(later, first);
}

struct KeptFolderTest : ::testing::Test {
  TempDir station;
  void SetUp() override { platform::setProgramFolderForTesting(station.path()); }
  void TearDown() override { platform::setProgramFolderForTesting(std::nullopt); }
};

TEST_F(KeptFolderTest, IsMadeInTheStationFolderForThisUserOnly) {
  // Not a temp folder: a reboot of the machine or a log-out leaves it.
  const fs::path folder = platform::keptFolder();
  EXPECT_EQ(folder, station / "kept");
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
  EXPECT_EQ(modeOf(folder), 0700u);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  EXPECT_EQ(platform::keptFolder(), folder);
  EXPECT_EQ(modeOf(folder), 0700u) << "opened up by someone: closed again";
}

TEST_F(KeptFolderTest, RefusesALinkAFileOrAnotherAccountsFolderInItsPlace) {
  TempDir elsewhere;
  const fs::path kept = station / "kept";
  fs::create_directory_symlink(elsewhere.path(), kept);
  EXPECT_THROW(platform::keptFolder(), std::runtime_error);
  fs::remove(kept);

  station.write("kept", "planted");
  try {
    platform::keptFolder();
    FAIL() << "a plain file was taken as the kept folder";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(kept.string()), std::string::npos) << e.what();
  }
  fs::remove(kept);

  // Root can hand a folder to another account, as that account could have made it.
  fs::create_directory(kept);
  if (::chown(kept.c_str(), 65534, 65534) == 0) {
    EXPECT_THROW(platform::keptFolder(), std::runtime_error);
  }
  EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "nothing made through the link";
}

TEST(DocumentsFolder, UsesTheXdgFolderElseHomeDocumentsAndMakesIt) {
  TempDir home;
  ScopedEnv homeEnv("HOME", home.path().string());
  {
    ScopedEnv docs("XDG_DOCUMENTS_DIR", (home / "Papers").string());
    EXPECT_EQ(platform::documentsFolder(), home / "Papers");
    EXPECT_TRUE(fs::is_directory(home / "Papers"));
  }
  ScopedEnv noDocs("XDG_DOCUMENTS_DIR", std::nullopt);
  EXPECT_EQ(platform::documentsFolder(), home / "Documents");
  EXPECT_TRUE(fs::is_directory(home / "Documents"));
}
