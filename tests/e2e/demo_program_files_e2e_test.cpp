// The tool that makes the demo programs of data/programs/ from their XML sources
// (scripts/make-demo-production.sh): remaking a program that is up to date must
// leave its file as it is, so that the script leaves the tree unchanged.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/temp_dir.h"
#include "tests/e2e/station_fixture.h"

namespace {

namespace fs = std::filesystem;
using lv_e2e::kSource;

struct DemoProgramFiles : ::testing::Test {
  TempDir dir;
  fs::path source = dir / "production.lvcf.xml";
  fs::path target = dir / "production.lvcf.encp";

  void SetUp() override { fs::copy_file(kSource / "data/programs/production.lvcf.xml", source); }
  platform::ProcessResult write() {
    return lv_e2e::runWithEnvironment({}, {LV_WRITE_PROGRAM, (kSource / "data/keys.ini").string(), source.string()},
                                      dir.path(), std::chrono::seconds(30));
  }
};

TEST_F(DemoProgramFiles, RemakingAnUpToDateProgramKeepsItsFileByteForByte) {
  const auto first = write();
  ASSERT_TRUE(first.succeeded()) << first.output << first.error;
  const auto made = testsupport::readBytes(target);
  ASSERT_FALSE(made.empty());
  const auto again = write();
  ASSERT_TRUE(again.succeeded()) << again.output << again.error;
  EXPECT_EQ(testsupport::readBytes(target), made) << again.output;
}

TEST_F(DemoProgramFiles, AChangedSourceIsWrittenAgain) {
  ASSERT_TRUE(write().succeeded());
  const auto made = testsupport::readBytes(target);
  std::string xml = testsupport::readText(source);
  xml += "\n";
  dir.write("production.lvcf.xml", xml);
  const auto again = write();
  ASSERT_TRUE(again.succeeded()) << again.output << again.error;
  EXPECT_NE(testsupport::readBytes(target), made);
  EXPECT_NE(again.output.find("wrote "), std::string::npos) << again.output;
}

}  // namespace
