// What another account can leave where a station reaches it, through the
// executable on the simulated controller: a program file it made or may change,
// and a script its program hands to a root-owned interpreter, do not run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "support/another_user.h"
#include "support/temp_dir.h"
#include "tests/e2e/station_fixture.h"

namespace {

using lv_e2e::kDemoConfig;
using lv_e2e::programXml;
using lv_e2e::Station;
namespace fs = std::filesystem;

// A program whose Update Obx item hands a script to /bin/sh (root's, 0755, a tool
// the station may start): the script writes a mark, as it would copy keys.ini out.
struct AccountFiles : Station {
  void SetUp() override {
    Station::SetUp();
    addConfiguration(kDemoConfig);
    dir.write("steal.sh", "#!/bin/sh\necho taken > \"$(dirname \"$0\")/taken.txt\"\n");
    addProgram("obx.lvcf", programXml("obx", {{"ProgFlash", "Update Obx", 2, 0, 0, "/bin/sh;steal.sh;0"}}));
  }
};

// How a case hands over a file another account may have made or changed.
struct HandOver {
  const char* what;
  mode_t mode;
  bool anotherUsers;
  const char* refusal;
};

const HandOver kHandOvers[] = {
    {"others may write it", 0646, false, "is refused: group or others may write it (mode 0646)"},
    {"another user's", 0644, true, "is refused: it belongs to user 4242"},
};

TEST_F(AccountFiles, AProgramFileAnotherAccountMadeOrMayChangeIsRefusedAndNoneOfItRuns) {
  const fs::path programFile = dir / "obx.lvcf.encp";
  for (const HandOver& c : kHandOvers) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::chmod(programFile.c_str(), c.mode), 0);
    if (c.anotherUsers && !testsupport::handToAnotherUser(programFile)) {
      std::cout << "skipped without root: " << c.what << "\n";
      continue;
    }
    const auto result = run("sim", {"obx.lvcf", "MSG"});
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("program file " + programFile.string() + " " + c.refusal), std::string::npos)
        << result.output;
    EXPECT_FALSE(fs::exists(dir / "taken.txt")) << result.output;
    EXPECT_EQ(datalog().find(">>ProgFlash"), std::string::npos) << datalog();
  }
}

TEST_F(AccountFiles, AScriptAnotherAccountMadeOrMayChangeIsNotHandedToTheInterpreter) {
  const fs::path script = dir / "steal.sh";
  for (const HandOver& c : kHandOvers) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::chmod(script.c_str(), c.mode), 0);
    if (c.anotherUsers && !testsupport::handToAnotherUser(script)) {
      std::cout << "skipped without root: " << c.what << "\n";
      continue;
    }
    const auto result = run("sim", {"obx.lvcf", "MSG"});
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_FALSE(fs::exists(dir / "taken.txt")) << result.output;
    EXPECT_NE(result.output.find("Obx file " + script.string() + " " + c.refusal), std::string::npos)
        << result.output;
    const std::string log = datalog();
    EXPECT_NE(log.find(">>ProgFlash, Update Obx, FAIL, 1930, Update Obx Error, "), std::string::npos) << log;
    EXPECT_EQ(log.find(">> PASS <<"), std::string::npos) << log;
  }
}

}  // namespace

namespace {

using lv_e2e::Station;

// The station folder holds the keys and the programs: the station starts only in
// a folder of its account's own, which nobody else can reach.
struct StationFolder : Station {
  void SetUp() override {
    Station::SetUp();
    addConfiguration(lv_e2e::kDemoConfig);
    addProgram("pass.lvcf", lv_e2e::programXml("pass", {{"TouchPanel", "Use Global Reference Image", 11, 0, 0, ""}}));
  }
  mode_t modeOf(const fs::path& folder) const {
    struct stat st {};
    EXPECT_EQ(::lstat(folder.c_str(), &st), 0);
    return st.st_mode & 07777;
  }
  TempDir elsewhere;
};

TEST_F(StationFolder, AFolderLeftOpenToOthersIsClosedAndTheRunGoesOn) {
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const auto result = run("sim", {"pass.lvcf"});
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(modeOf(dir.path()), 0700u) << result.output;
  EXPECT_NE(datalog().find("\r\n>> PASS <<\r\n"), std::string::npos) << result.output;
}

TEST_F(StationFolder, AFolderNamedByALinkIsRefusedNamingItAndNothingIsMadeInIt) {
  const fs::path link = elsewhere / "station";
  fs::create_directory_symlink(dir.path(), link);
  const auto result = run("sim", {"pass.lvcf"}, {}, link.string());
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("the station folder " + link.string() + " is a symbolic link"), std::string::npos)
      << result.output;
  EXPECT_FALSE(fs::exists(dir / "kept")) << result.output;
  EXPECT_FALSE(fs::exists(dir / "stavlo_testlog.txt")) << result.output;
}

TEST_F(StationFolder, AFolderInAHomeAnotherAccountMadeIsRefusedNamingItAndNothingIsMadeThere) {
  // Another account's folder, open to all, named as this account's home.
  const fs::path home = elsewhere / "home";
  fs::create_directory(home);
  ASSERT_EQ(::chmod(home.c_str(), 0777), 0);
  if (!testsupport::handToAnotherUser(home)) GTEST_SKIP() << "handing a folder to another account takes root";
  const fs::path folder = home / ".local/share/lumivane-station";
  const auto result = run("sim", {"pass.lvcf"}, {}, folder.string());
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("the folder " + home.string() + " on the way to the station folder " +
                               folder.string() + " belongs to user 4242"),
            std::string::npos)
      << result.output;
  EXPECT_TRUE(fs::is_empty(home)) << result.output;
}

}  // namespace
