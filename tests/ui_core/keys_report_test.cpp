/*
 * Checks the caption and text that keysStartupReport builds from a loaded keys file. The tests put
 * keys.ini into a temporary folder of their own or leave it out, load it with
 * platform::Keys::fromFile and look at the optional report. A report comes back when a key or the
 * file is missing or when other users may read it, and none when there is nothing to tell.
 */
#include "ui/core/keys_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace LumivaneGUI {
namespace {

namespace fs = std::filesystem;

platform::Keys keysFrom(const TempDir& dir, std::string_view text, fs::perms mode) {
  // The mode is set between writing and loading, so that fromFile meets the file with the
  // permissions the test asked for.
  const auto file = dir.write("keys.ini", text);
  fs::permissions(file, mode);
  return platform::Keys::fromFile(file);
}

constexpr fs::perms kKept = fs::perms::owner_read | fs::perms::owner_write;

TEST(KeysReport, NamesTheFileAndEachMissingKeyAndGoesOn) {
  TempDir dir;
  const auto keys = keysFrom(dir, "[Station]\r\nPowerKey=TestPSW1\r\n", kKept);
  const auto report = keysStartupReport(keys);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->caption, "Lumivane GUI - Error");
  const std::string file = (dir / "keys.ini").string();
  // rfind with position 0 can match only at the start, so a result of 0 means the report opens
  // with this line.
  EXPECT_EQ(report->text.rfind(file + ": [XMLS] Key is missing\n", 0), 0u) << report->text;
  EXPECT_NE(report->text.find(file + ": [LibraryCheck] Challenge is missing\n"), std::string::npos);
  EXPECT_EQ(report->text.find("[Station] PowerKey"), std::string::npos) << report->text;
  EXPECT_TRUE(report->text.ends_with(kKeysGoOnText)) << report->text;
}

TEST(KeysReport, AMissingFileIsOneLineThatNamesIt) {
  TempDir dir;
  const auto report = keysStartupReport(platform::Keys::fromFile(dir / "keys.ini"));
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->text, "keys file " + (dir / "keys.ini").string() + " is missing\n" +
                              std::string(kKeysGoOnText));
}

TEST(KeysReport, AReadableFileGivesOnlyItsWarningAndAKeptOneNothing) {
  const fs::path source = fs::path(LV_FIXTURES_DIR) / "keys" / "keys.ini";
  TempDir dir;
  fs::copy_file(source, dir / "keys.ini");
  // 0600 with group and others read added gives 0644, the mode quoted in the expected text.
  fs::permissions(dir / "keys.ini", kKept | fs::perms::group_read | fs::perms::others_read);
  const auto report = keysStartupReport(platform::Keys::fromFile(dir / "keys.ini"));
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->caption, "Lumivane GUI - Message");
  EXPECT_EQ(report->text, "keys file " + (dir / "keys.ini").string() +
                              " may be read by other users (mode 0644); keep it 0600");

  // Only the mode changes here, so the warning above came from it and not from the content.
  fs::permissions(dir / "keys.ini", kKept);
  EXPECT_FALSE(keysStartupReport(platform::Keys::fromFile(dir / "keys.ini")).has_value());
}

}  // namespace
}  // namespace LumivaneGUI
