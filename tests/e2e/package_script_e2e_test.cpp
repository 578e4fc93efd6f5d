// scripts/test-package.sh on a shared machine: it installs the package only when
// nobody has, and removes only what it installed. The package tools are played
// by stand-ins on PATH that write down what they were asked and install nothing,
// so that the script stops before it touches the machine.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "tests/e2e/station_fixture.h"

namespace {

namespace fs = std::filesystem;
using lv_e2e::kSource;

// The package's state as dpkg-query answers it, call by call.
struct PackageCase {
  const char* what;
  const char* answers;   // "0" installed, "1" not, one per call
  int exitCode;          // the script's
  const char* installs;  // the apt-get line written down, empty when none
  bool purges;
};

const PackageCase kCases[] = {
    {"installed by someone while the package was built", "1 0", 2, "", false},
    // The stand-in apt-get fails as an installation can halfway: what it left is
    // this run's to remove.
    {"installed by this run, which then fails", "1 1", 100, "install", true},
    {"installed by someone before the run", "0", 2, "", false},
};

void writeFile(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

void stub(const fs::path& file, const std::string& body) {
  writeFile(file, "#!/bin/sh\n" + body);
  fs::permissions(file, fs::perms::owner_all);
}

TEST(PackageScript, InstallsOnlyWhenNobodyHasAndRemovesOnlyWhatItInstalled) {
  if (::geteuid() != 0) GTEST_SKIP() << "the script runs as root only";
  for (const PackageCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path bin = dir / "bin";
    fs::create_directory(bin);
    writeFile(dir / "answers", c.answers);
    // Each call takes the next answer.
    stub(bin / "dpkg-query", "read -r first rest < \"" + (dir / "answers").string() + "\"\n"
                             "printf '%s\\n' \"$rest\" > \"" + (dir / "answers").string() + "\"\n"
                             "exit \"${first:-1}\"\n");
    stub(bin / "apt-get", "echo \"$@\" >> \"" + (dir / "apt-get.txt").string() + "\"\nexit 100\n");
    stub(bin / "dpkg", "echo \"$@\" >> \"" + (dir / "dpkg.txt").string() + "\"\nexit 0\n");
    const auto result = lv_e2e::runWithEnvironment(
        {"PATH=" + bin.string() + ":/usr/bin:/bin", "LV_PACKAGE_DEB=" + (dir / "lumivane-station.deb").string()},
        {"bash", (kSource / "scripts/test-package.sh").string()}, dir.path(), std::chrono::seconds(30));
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
    const std::string installs = testsupport::readText(dir / "apt-get.txt");
    if (*c.installs == '\0') {
      EXPECT_EQ(installs, "") << result.output;
    } else {
      EXPECT_NE(installs.find(c.installs), std::string::npos) << result.output;
    }
    const std::string removes = testsupport::readText(dir / "dpkg.txt");
    EXPECT_EQ(removes.find("--purge lumivane-station") != std::string::npos, c.purges) << removes << result.output;
  }
}

}  // namespace
