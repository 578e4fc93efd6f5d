/*
 * Checks that IniFile looks values up as the Windows profile functions do, on a fixture file, on
 * text in memory and on files written to a temporary folder. load() and fromText() both give an
 * IniFile, which getString(), getInt() and find() then query. A lookup that finds nothing usable
 * returns the caller's default, so the tests pass defaults that differ from the values they expect
 * to read. A file that could not be loaded still answers lookups, with defaults.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

using platform::IniFile;

namespace {

IniFile stationConfig() {
  return IniFile::load(std::filesystem::path(LV_FIXTURES_DIR) / "ini" / "station_config.ini");
}

}  // namespace

TEST(IniFile, ReadsValuesWithTheWindowsLookupRules) {
  // One fixture serves the whole table, because several rules concern how its sections interact: a
  // repeated section is merged with the earlier one, and the first of two equal keys wins even
  // when its value is empty.
  const IniFile ini = stationConfig();
  ASSERT_TRUE(ini.loaded());
  const struct {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"DEVICE", "PID_HEX", "0110"},            // blanks around '=' removed
      {"device", "vid_hex", "2D1F"},            // names ignore case; tabs trimmed
      {"Device", "SaveIDInLog", "True"},        // DEVICE and Device are one section
      {"Device", "PID_HEX", "0110"},            // ... and its first PID_HEX wins
      {"Test", "CleanLogBeforeTest", "True"},   // [test] is [Test]; double quotes off
      {"Test", "ShowGUIInBatchMode", "F"},      // single quotes off
      {"Test", "DPT", "<default>"},             // empty value: default, not the later one
      {"Test", "Later", "found in the repeated section"},
      {"Test", "EnableButtonNeedRePlugin", "<default>"},  // commented out
      {"RQX_LV", "RqxLvName", "C:\\tools\\rqx lv.exe"},
      {"RQX_LV", "ObxFileName", "\\obx\\image.obx"},
      {"RQX_LV", "Options", "-v=1 -r"},        // only the first '=' separates
      {"RQX_LV", "Unbalanced", "\"half"},      // an unmatched quote stays
      {"RQX_LV", "Lonely", "<default>"},       // a key without '='
      {"RQX_LV", "Missing", "<default>"},
      {"Nowhere", "PID_HEX", "<default>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.getString(c.section, c.key, "<default>"), c.expected)
        << "[" << c.section << "] " << c.key;
  }
}

TEST(IniFile, FindTellsAnEmptyValueFromAMissingKey) {
  const IniFile ini = stationConfig();
  // getString() gives the default in both of these cases; find() is the way to tell them apart.
  EXPECT_EQ(ini.find("Test", "DPT"), std::optional<std::string>(""));
  EXPECT_EQ(ini.find("Test", "Nope"), std::nullopt);
}

TEST(IniFile, ReadsIntegersFromTheLeadingDigits) {
  const IniFile ini = IniFile::fromText(
      "[N]\n"
      "plain=85\nsigned=-250\nplus=+7\ntrailing=85 percent\nquoted=\"42\"\n"
      "empty=\nletters=abc\nprefixed=0x10\nsignOnly=-\nhuge=4294967296\n"
      "max=2147483647\nmin=-2147483648\n");
  // Reading stops at the first character that is not a digit, so 0x10 gives 0. Without digits, or
  // beyond 32 bits, the default comes back: 4294967296 gives -1, not a wrapped 0. The smallest
  // value is written as a subtraction because 2147483648 does not fit an int.
  const struct {
    const char* key;
    std::int32_t expected;
  } cases[] = {
      {"plain", 85},     {"signed", -250},   {"plus", 7},          {"trailing", 85},
      {"quoted", 42},    {"empty", -1},      {"letters", -1},      {"prefixed", 0},
      {"signOnly", -1},  {"huge", -1},       {"max", 2147483647},  {"min", -2147483647 - 1},
      {"absent", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.getInt("N", c.key, -1), c.expected) << c.key;
}

TEST(IniFile, CutsLongValuesTo1023Characters) {
  const std::string longValue(3000, 'x');
  // The quotes come off before the cut. The other way round, the opening quote would take one of
  // the 1023 places and stay, having lost its partner.
  const IniFile ini = IniFile::fromText("[S]\nk=\"" + longValue + "\"\n");
  EXPECT_EQ(ini.getString("S", "k", ""), std::string(1023, 'x'));
}

TEST(IniFile, ReadsWindowsLineEndsAndAByteOrderMark) {
  TempDir dir;
  // A byte order mark left in place would hide the '[' of the first header, and a carriage return
  // left in place would turn "True" into "True\r".
  const auto file = dir.write("config.ini",
                              "\xEF\xBB\xBF[Connection]\r\nConnectionDelay = 750\r\n"
                              "FastConnection=True\r\n");
  const IniFile ini = IniFile::load(file);
  EXPECT_TRUE(ini.loaded());
  EXPECT_EQ(ini.getInt("Connection", "ConnectionDelay", 500), 750);
  EXPECT_EQ(ini.getString("Connection", "FastConnection", ""), "True");
}

TEST(IniFile, AMissingOrUnreadableFileGivesDefaults) {
  TempDir dir;
  // A file that does not exist is an ordinary case and leaves error() empty. A path that exists
  // but cannot be read as a file, here a folder, leaves an error that names it.
  const IniFile missing = IniFile::load(dir / "config.ini");
  EXPECT_FALSE(missing.loaded());
  EXPECT_TRUE(missing.error().empty());
  EXPECT_EQ(missing.getString("Test", "DPT", "T"), "T");
  EXPECT_EQ(missing.getInt("Test", "DefaultLocalMinThreshold", 100), 100);

  const IniFile folder = IniFile::load(dir.path());
  EXPECT_FALSE(folder.loaded());
  EXPECT_NE(folder.error().find(dir.path().string()), std::string::npos) << folder.error();
  EXPECT_EQ(folder.getInt("Test", "DefaultLocalMinThreshold", 100), 100);
}

TEST(IniFile, KeysBeforeAnySectionDoNotLeakIntoOne) {
  // PID_HEX stands before the first header and belongs to no section, so looking it up under
  // DEVICE must give the default.
  const IniFile ini = IniFile::fromText("PID_HEX=1\n[ DEVICE ]\nVID_HEX=2\n[broken\nX=3\n");
  EXPECT_EQ(ini.getString("DEVICE", "PID_HEX", "none"), "none");
  EXPECT_EQ(ini.getString("DEVICE", "VID_HEX", "none"), "2");  // blanks inside brackets trimmed
  // A header without ']' is a key line, so X still belongs to DEVICE.
  EXPECT_EQ(ini.getString("DEVICE", "X", "none"), "3");
}
