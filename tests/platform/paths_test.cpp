/*
 * Checks how names with backslashes become POSIX ones, and how the program, private temp and
 * documents folders are chosen from environment variables. The folder tests set those variables
 * through ScopedEnv, mostly to a fresh TempDir, so each result can be compared with a path the
 * test itself knows. For the private folder they also check the permission bits and the refusal to
 * use a symlink or file that already has its name.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// lstat does not follow a symlink, so the mode is that of the entry itself. The mask drops the
// file type bits, so a folder made for its owner alone compares equal to 0700.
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

  // The pinned folder wins over the variable, and nullopt lifts the pin again. The pin outlives
  // the test unless it is lifted, so later tests would see it.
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
  // The folder is never created, so the call must give a path without needing it to exist.
  const fs::path first = platform::programFolder();
  // The station starts tools inside the folder: what it checked from here must
  // still be the same place from there.
  fs::current_path(elsewhere.path());
  const fs::path later = platform::programFolder();
  // The working folder belongs to the whole process, so it is put back before the checks and
  // before both temp folders go out of scope.
  fs::current_path(before);
  EXPECT_TRUE(first.is_absolute()) << first;
  EXPECT_EQ(first, started.path() / relative);
  EXPECT_EQ(later, first);
}

TEST(PrivateTempFolder, IsMadeUnderTheRuntimeFolderForThisUserOnly) {
  TempDir runtime;
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
  const fs::path folder = platform::privateTempFolder();
  EXPECT_EQ(folder.parent_path(), runtime.path());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(platform::privateTempFolder(), folder);  // a second call reuses it
}

TEST(PrivateTempFolder, TightensAnOpenFolderOfOurOwn) {
  TempDir runtime;
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
  const fs::path folder = platform::privateTempFolder();
  // chmod ignores the umask, so the folder really is open to everyone before the second call.
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  EXPECT_EQ(platform::privateTempFolder(), folder);
  EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(PrivateTempFolder, RefusesASymlinkOrAFileInItsPlace) {
  TempDir runtime;
  TempDir elsewhere;
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
  // This must match the name the platform code builds, or the link and the file would be planted
  // beside the real folder and nothing would be refused.
  const fs::path expected = runtime.path() / ("lumivane-station-" + std::to_string(::geteuid()));

  fs::create_directory_symlink(elsewhere.path(), expected);
  EXPECT_THROW(platform::privateTempFolder(), std::runtime_error);
  // Removes the link, not the folder it points to, and frees the name for the plain file.
  fs::remove(expected);

  runtime.write(expected.filename().string(), "planted");
  try {
    platform::privateTempFolder();
    FAIL() << "a plain file was accepted as the private folder";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(expected.string()), std::string::npos) << e.what();
  }
}

TEST(PrivateTempFolder, FallsBackToTheSystemTempFolder) {
  TempDir tmp;
  ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnv tmpdir("TMPDIR", tmp.path().string());
  EXPECT_EQ(platform::privateTempFolder().parent_path(), tmp.path());

  // A relative runtime folder counts as none, so the result still lies under TMPDIR.
  ScopedEnv relativeRuntime("XDG_RUNTIME_DIR", "relative/run");
  EXPECT_EQ(platform::privateTempFolder().parent_path(), tmp.path());
}

TEST(DocumentsFolder, UsesTheXdgFolderElseHomeDocumentsAndMakesIt) {
  TempDir home;
  ScopedEnv homeEnv("HOME", home.path().string());
  {
    ScopedEnv docs("XDG_DOCUMENTS_DIR", (home / "Papers").string());
    EXPECT_EQ(platform::documentsFolder(), home / "Papers");
    EXPECT_TRUE(fs::is_directory(home / "Papers"));
  }
  // The variable must be absent here for the choice to fall through to HOME.
  ScopedEnv noDocs("XDG_DOCUMENTS_DIR", std::nullopt);
  EXPECT_EQ(platform::documentsFolder(), home / "Documents");
  EXPECT_TRUE(fs::is_directory(home / "Documents"));
}
