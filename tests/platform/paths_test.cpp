/*
 * Checks where the station keeps its files and that it uses only folders which belong to its
 * account. The tests work on real folders made under TempDir and change state of the whole
 * process: environment variables, the working folder and the pinned program folder, which
 * keptFolder builds on. The last part lays out one station folder after another from a table and
 * compares the answer of proveStationFolder, an empty text for a folder that serves or else the
 * reason for refusing it. Cases that need a second owner run only where the process may give files
 * away.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/another_user.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Uses lstat, so a link shows its own mode and not that of its target. The mask drops the file
// type but keeps the setuid, setgid and sticky bits, so a comparison with 0700 also fails when one
// of those is set.
mode_t modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0);
  return st.st_mode & 07777;
}

}  // namespace

// Only the separator changes: a drive letter stays in front, and the two backslashes that open a
// server name stay two slashes.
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
  // With neither a pin nor a setting, the folder comes from the running executable, here the test
  // program itself.
  EXPECT_EQ(platform::programFolder(), fs::read_symlink("/proc/self/exe").parent_path());

  ScopedEnv env("LUMIVANE_STATION_DIR", "/opt/station");
  EXPECT_EQ(platform::programFolder(), fs::path("/opt/station"));

  // The pin goes before the environment while it lasts; lifting it brings the setting back, which
  // shows that the pin did not replace it.
  platform::setProgramFolderForTesting(fs::path("/pinned"));
  EXPECT_EQ(platform::programFolder(), fs::path("/pinned"));
  platform::setProgramFolderForTesting(std::nullopt);
  EXPECT_EQ(platform::programFolder(), fs::path("/opt/station"));
}

TEST(ProgramFolder, ARelativeSettingIsMadeAbsoluteOnceAndStaysSo) {
  TempDir started;
  TempDir elsewhere;
  const fs::path before = fs::current_path();
  // The name is taken from the temp folder's own, so the setting changes from one run to the next.
  // The test makes no such folder: only the path is compared.
  const std::string relative = "station-" + started.path().filename().string();
  fs::current_path(started.path());
  ScopedEnv env("LUMIVANE_STATION_DIR", relative);
  const fs::path first = platform::programFolder();
  // The station starts tools inside the folder: what it checked from here must
  // still be the same place from there.
  fs::current_path(elsewhere.path());
  const fs::path later = platform::programFolder();
  // The working folder belongs to the whole process, so it is put back before the checks and
  // before the two TempDir objects end.
  fs::current_path(before);
  EXPECT_TRUE(first.is_absolute()) << first;
  EXPECT_EQ(first, started.path() / relative);
  EXPECT_EQ(later, first);
}

// Pins the program folder to a temp folder for each test. TearDown runs before the members are
// destroyed, so the pin is lifted while the folder object still exists.
struct KeptFolderTest : ::testing::Test {
  TempDir station;
  void SetUp() override { platform::setProgramFolderForTesting(station.path()); }
  void TearDown() override { platform::setProgramFolderForTesting(std::nullopt); }
};

TEST_F(KeptFolderTest, IsMadeInTheStationFolderForThisUserOnly) {
  // Not a temp folder: a reboot of the machine or a log-out leaves it.
  const fs::path folder = platform::keptFolder();
  EXPECT_EQ(folder, station / "kept");
  // symlink_status does not follow links, so a link to a folder would fail here.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
  EXPECT_EQ(modeOf(folder), 0700u);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  // The second call meets a folder that exists already; it must answer the same path and also take
  // back the wider mode set above.
  EXPECT_EQ(platform::keptFolder(), folder);
  EXPECT_EQ(modeOf(folder), 0700u) << "opened up by someone: closed again";
}

// Puts three wrong things at the same path in turn, each removed before the next. The link is
// refused even though its target is a folder of this account.
TEST_F(KeptFolderTest, RefusesALinkAFileOrAnotherAccountsFolderInItsPlace) {
  TempDir elsewhere;
  const fs::path kept = station / "kept";
  fs::create_directory_symlink(elsewhere.path(), kept);
  EXPECT_THROW(platform::keptFolder(), std::runtime_error);
  fs::remove(kept);

  station.write("kept", "planted");
  // A try block instead of EXPECT_THROW, because the message is checked too: it must name the path
  // for whoever has to clear it away.
  try {
    platform::keptFolder();
    FAIL() << "a plain file was taken as the kept folder";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(kept.string()), std::string::npos) << e.what();
  }
  fs::remove(kept);

  // Root can hand a folder to another account, as that account could have made it.
  fs::create_directory(kept);
  // Without the right to give files away chown fails and this part is passed over. With it the
  // process is usually root, which could write the folder anyway, so the refusal has to come from
  // comparing owners.
  if (::chown(kept.c_str(), 65534, 65534) == 0) {
    EXPECT_THROW(platform::keptFolder(), std::runtime_error);
  }
  EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "nothing made through the link";
}

TEST(DocumentsFolder, UsesTheXdgFolderElseHomeDocumentsAndMakesIt) {
  TempDir home;
  ScopedEnv homeEnv("HOME", home.path().string());
  {
    // The block ends this setting before the next one removes the variable, so the two answers
    // come from different sources; in both, the folder must be made by the call.
    ScopedEnv docs("XDG_DOCUMENTS_DIR", (home / "Papers").string());
    EXPECT_EQ(platform::documentsFolder(), home / "Papers");
    EXPECT_TRUE(fs::is_directory(home / "Papers"));
  }
  ScopedEnv noDocs("XDG_DOCUMENTS_DIR", std::nullopt);
  EXPECT_EQ(platform::documentsFolder(), home / "Documents");
  EXPECT_TRUE(fs::is_directory(home / "Documents"));
}

namespace {

using testsupport::handToAnotherUser;

// A station folder as an account may meet it: `layOut` makes what is there in
// `base` and answers the folder the station is given; false when that takes root.
struct StationFolderCase {
  const char* what;
  std::function<std::optional<fs::path>(const TempDir& base)> layOut;
  const char* refusal;  // a piece of the refusal; nullptr when the folder serves
  // The folder whose refusal is named, relative to `base`; empty: the station folder.
  const char* named = "";
};

// The mode is set by chmod after the folder is made, because the umask takes bits from a mode
// given at creation: under umask 022 a 0777 would come out as 0755.
std::optional<fs::path> folderOfMode(const TempDir& base, mode_t mode) {
  fs::create_directory(base / "station");
  ::chmod((base / "station").c_str(), mode);
  return base / "station";
}

// The functions in the table run only when the test calls them, each with a fresh base, so the
// cases share no files. A path answered for a folder that is not there yet leaves its making to
// proveStationFolder, with the levels in between.
const std::vector<StationFolderCase>& stationFolderCases() {
  static const std::vector<StationFolderCase> table{
      {"the account's own, 0700", [](const TempDir& b) { return folderOfMode(b, 0700); }, nullptr},
      {"the account's own, left 0755", [](const TempDir& b) { return folderOfMode(b, 0755); }, nullptr},
      {"the account's own, opened up 0777", [](const TempDir& b) { return folderOfMode(b, 0777); }, nullptr},
      {"not there yet, in a home of the account's",
       [](const TempDir& b) -> std::optional<fs::path> { return b / "home/.local/share/lumivane-station"; },
       nullptr},
      {"not there yet, in a sticky folder others may write",
       [](const TempDir& b) -> std::optional<fs::path> {
         // In a sticky folder only the owner of an entry, the owner of the folder or root may
         // rename or remove it, so others cannot swap the station folder for their own. The case
         // of mode 0777 without that bit, further down, is refused.
         fs::create_directory(b / "shared");
         ::chmod((b / "shared").c_str(), 01777);
         return b / "shared/station";
       },
       nullptr},
      {"a link to a folder of the account's",
       [](const TempDir& b) -> std::optional<fs::path> {
         fs::create_directory(b / "real");
         fs::create_directory_symlink(b / "real", b / "station");
         return b / "station";
       },
       "is a symbolic link"},
      {"a plain file",
       [](const TempDir& b) -> std::optional<fs::path> { return b.write("station", "planted"); },
       "is not a folder"},
      {"another account's folder",
       [](const TempDir& b) -> std::optional<fs::path> {
         // Mode 0777 would let this account write here, so only the owner can be the reason for
         // refusing. The mode is set before the folder is handed over, since afterwards only root
         // may change it.
         fs::create_directory(b / "station");
         ::chmod((b / "station").c_str(), 0777);
         if (!handToAnotherUser(b / "station")) return std::nullopt;
         return b / "station";
       },
       "belongs to user 4242"},
      {"not there yet, in a home another account made",
       [](const TempDir& b) -> std::optional<fs::path> {
         fs::create_directory(b / "home");
         ::chmod((b / "home").c_str(), 0777);
         if (!handToAnotherUser(b / "home")) return std::nullopt;
         return b / "home/.local/share/lumivane-station";
       },
       "belongs to user 4242", "home"},
      {"not there yet, in an open folder of another account's home",
       [](const TempDir& b) -> std::optional<fs::path> {
         // The folder named as the home is the one to name, not the home above it.
         fs::create_directories(b / "home/open");
         ::chmod((b / "home").c_str(), 0750);
         ::chmod((b / "home/open").c_str(), 0777);
         if (!handToAnotherUser(b / "home") || !handToAnotherUser(b / "home/open")) return std::nullopt;
         return b / "home/open/.local/share/lumivane-station";
       },
       "belongs to user 4242", "home/open"},
      {"not there yet, in a folder others may write",
       [](const TempDir& b) -> std::optional<fs::path> {
         fs::create_directory(b / "home");
         ::chmod((b / "home").c_str(), 0777);
         return b / "home/station";
       },
       "others may write it (mode 0777)", "home"},
      {"named through another account's link",
       [](const TempDir& b) -> std::optional<fs::path> {
         fs::create_directory(b / "real");
         fs::create_directory_symlink(b / "real", b / "home");
         // Only the link is handed over; the folder it leads to stays this account's. The refusal
         // must therefore look at the link itself, not just at what it resolves to.
         if (!handToAnotherUser(b / "home")) return std::nullopt;
         return b / "home/station";
       },
       "belongs to user 4242", "home"},
  };
  return table;
}

TEST(StationFolder, IsProvedTheAccountsOwnAndTightenedOrRefusedNamingItAndItsOwner) {
  const auto account = static_cast<std::uint32_t>(::geteuid());
  for (const StationFolderCase& c : stationFolderCases()) {
    SCOPED_TRACE(c.what);
    TempDir base;
    const auto folder = c.layOut(base);
    // No folder means the layout could not be made without root. The case is printed, so that the
    // log shows what was not checked, and the rest of the table still runs.
    if (!folder) {
      std::cout << "skipped without root: " << c.what << "\n";
      continue;
    }
    const std::string refusal = platform::proveStationFolder(*folder, account);
    if (c.refusal == nullptr) {
      EXPECT_EQ(refusal, "");
      EXPECT_TRUE(fs::is_directory(fs::symlink_status(*folder)));
      // The same end state for each folder that serves: 0755 and 0777 are tightened, and a new
      // folder starts out at 0700.
      EXPECT_EQ(modeOf(*folder), 0700u);
      continue;
    }
    const fs::path named = *c.named == '\0' ? *folder : base / c.named;
    // The blank after the path makes the match end there: a refusal that names home/open does not
    // pass for one that names home.
    EXPECT_NE(refusal.find(named.string() + " "), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    // Nothing is made inside what was refused, nor through a link.
    if (fs::is_directory(named) && !fs::is_symlink(named)) {
      EXPECT_TRUE(fs::is_empty(named)) << named;
    }
    // Only the two cases with a link make this folder; it is looked at directly because the check
    // above leaves links out.
    if (fs::exists(base / "real")) {
      EXPECT_TRUE(fs::is_empty(base / "real"));
    }
  }
}

TEST(StationFolder, IsRefusedToAnAccountThatDoesNotOwnIt) {
  // Any account may run this: the folder is this process's, the station another's.
  TempDir base;
  fs::create_directory(base / "station");
  // One more than this process's own id is enough for a mismatch, so the case needs no root. It
  // shows that the owner is compared with the account passed in, not with the process that asks.
  const auto other = static_cast<std::uint32_t>(::geteuid()) + 1;
  const std::string refusal = platform::proveStationFolder(base / "station", other);
  EXPECT_NE(refusal.find((base / "station").string() + " "), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("belongs to user " + std::to_string(::geteuid())), std::string::npos) << refusal;
}

}  // namespace
