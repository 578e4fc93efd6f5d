// What another account can leave where a station reaches it, through the
// executable on the simulated controller: a program file it made or may change,
// and a script its program hands to a root-owned interpreter, do not run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "support/another_user.h"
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
