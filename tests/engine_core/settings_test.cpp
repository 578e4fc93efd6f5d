#include "engine_core/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "support/another_user.h"
#include "support/temp_dir.h"

namespace testprogram {
namespace {

// Only the first character counts, so "Tx" is true while "true", "1" and "Y" are false even when
// the fallback is true. The fallback is used for an empty value alone.
TEST(SettingValues, SwitchesAreTrueExactlyForALeadingUpperCaseT) {
  const struct {
    const char* value;
    bool fallback;
    bool expected;
  } cases[] = {{"True", false, true},  {"TRUE", false, true}, {"T", false, true},
               {"Tx", false, true},    {"true", true, false}, {"1", true, false},
               {"yes", true, false},   {"Y", true, false},    {"False", true, false},
               {"F", true, false},     {"", true, true},      {"", false, false}};
  for (const auto& c : cases)
    EXPECT_EQ(settingSwitch(c.value, c.fallback), c.expected) << '"' << c.value << '"';
}

// The digits are read as hex without a prefix: 0110 is 0x110, or 272. A 0x prefix, a trailing
// blank or a non-hex letter gives 0xFFFFFFFF, not the fallback 7, which is kept for an empty
// value. Nine digits keep their low 32 bits, so 123456789 becomes 0x23456789.
TEST(SettingValues, IdsAreBareHexadecimal) {
  const struct {
    const char* value;
    std::uint32_t expected;
  } cases[] = {{"0110", 272},           {"04d8", 0x04D8},         {"ffff", 0xFFFF},
               {"FFFF", 0xFFFF},        {"0x0110", 0xFFFFFFFF},   {"12 ", 0xFFFFFFFF},
               {"g1", 0xFFFFFFFF},      {"123456789", 0x23456789}, {"", 7}};
  for (const auto& c : cases) EXPECT_EQ(settingHex(c.value, 7), c.expected) << c.value;
}

TEST(StationSettingsFile, AFileOfAnotherUserOrThatOthersMayWriteGivesTheDefaults) {
  TempDir dir;
  // What another operator would write to have the station run a program of theirs.
  const auto file = dir.write("config.ini",
                              "[Trunvex]\nUseTrunvex=True\n[RQX_LV]\nUseRqxLv=True\nRqxLvName=/bin/sh\n");
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_write);
  StationSettings settings;
  EXPECT_FALSE(readStationSettings(file, settings));
  EXPECT_EQ(settings, StationSettings{});
  WindowSettings window;
  window.fastConnection = true;
  EXPECT_FALSE(readWindowSettings(file, window));
  EXPECT_EQ(window, WindowSettings{});
  EXPECT_EQ(platform::IniFile::load(file).error(),
            "settings file " + file.string() + " is refused: group or others may write it (mode 0660)");

  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(readStationSettings(file, settings));
  ASSERT_TRUE(settings.useTrunvex) << "the station's own file is read";
  if (!testsupport::handToAnotherUser(file)) GTEST_SKIP() << "only root can hand the file to another user";
  EXPECT_FALSE(readStationSettings(file, settings));
  EXPECT_FALSE(settings.useTrunvex);
  EXPECT_NE(platform::IniFile::load(file).error().find("is refused: it belongs to user 4242"), std::string::npos);
}

TEST(StationSettingsFile, AMissingFileGivesEveryDefault) {
  TempDir dir;
  StationSettings settings;
  settings.doPreTest = false;  // whatever was there before
  EXPECT_FALSE(readStationSettings(dir / "config.ini", settings));
  // The false return still leaves a complete set of defaults, with the changed switch put back, so
  // no old value survives a missing file.
  EXPECT_EQ(settings, StationSettings{});
  EXPECT_TRUE(settings.doPreTest);
  EXPECT_EQ(settings.defaultLocalMinThreshold, 100);
  EXPECT_EQ(settings.definedPid, 0u);

  WindowSettings window;
  EXPECT_FALSE(readWindowSettings(dir / "config.ini", window));
  EXPECT_EQ(window.connectionDelayMs, 500);
  EXPECT_FALSE(window.fastConnection);
}

TEST(StationSettingsFile, ReadsEveryKeyWithTheValueRules) {
  StationSettings settings;
  ASSERT_TRUE(readStationSettings(LV_FIXTURES_DIR "/settings/config.ini", settings));
  EXPECT_EQ(settings.definedPid, 272u);       // section written [device]
  EXPECT_EQ(settings.definedVid, 0x04D8u);    // quoted
  EXPECT_FALSE(settings.doPreTest);           // section written [TEST]
  EXPECT_EQ(settings.defaultLocalMinThreshold, 85);
  EXPECT_TRUE(settings.cleanLogBeforeTest);
  EXPECT_FALSE(settings.enableButtonNeedRePlugin);  // "true" is not a T
  EXPECT_TRUE(settings.saveIdInLog);
  EXPECT_FALSE(settings.useTrunvex);
  EXPECT_TRUE(settings.useRqxLv);
  // Blanks inside a value are kept; the name is not cut at the first one.
  EXPECT_EQ(settings.rqxLvName, "Rqx Lv Tool.exe");
  EXPECT_EQ(settings.obxFileName, "panel_a.obx");
  EXPECT_FALSE(settings.forceUsingIsp);  // empty: the default

  WindowSettings window;
  ASSERT_TRUE(readWindowSettings(LV_FIXTURES_DIR "/settings/config.ini", window));
  EXPECT_TRUE(window.showGuiInBatchMode);
  EXPECT_TRUE(window.fastConnection);
  EXPECT_EQ(window.connectionDelayMs, 1500);
}

TEST(StationSettingsFile, TheSwitchAndNumberRulesHoldPerKey) {
  // Section and key names match in any case, and blanks and quotes around a value are dropped, so
  // "  'F'  " reads as F. A threshold that is no number falls back to 100, yet a malformed id
  // becomes 0xFFFFFFFF and not its default 0. Keys under another section are ignored.
  const struct {
    std::string text;
    bool doPreTest;
    std::int32_t threshold;
    std::uint32_t pid;
  } cases[] = {
      {"[Test]\nDPT=\n", true, 100, 0},
      {"[Test]\nDPT=false\n", false, 100, 0},
      {"[Test]\nDPT=F\n", false, 100, 0},
      {"[Test]\nDPT=True\n", true, 100, 0},
      {"[test]\ndpt=  'F'  \n", false, 100, 0},
      {"[Test]\nDefaultLocalMinThreshold=\n", true, 100, 0},
      {"[Test]\nDefaultLocalMinThreshold=-20\n", true, -20, 0},
      {"[Test]\nDefaultLocalMinThreshold=abc\n", true, 100, 0},
      {"[DEVICE]\nPID_HEX=0x0110\n", true, 100, 0xFFFFFFFF},
      {"[DEVICE]\nPID_HEX=\n", true, 100, 0},
      {"[Other]\nDPT=F\nPID_HEX=10\n", true, 100, 0},
  };
  for (const auto& c : cases) {
    // A new folder and a new struct for each row keep one row's values from passing for the next
    // one's.
    TempDir dir;
    StationSettings settings;
    ASSERT_TRUE(readStationSettings(dir.write("config.ini", c.text), settings));
    EXPECT_EQ(settings.doPreTest, c.doPreTest) << c.text;
    EXPECT_EQ(settings.defaultLocalMinThreshold, c.threshold) << c.text;
    EXPECT_EQ(settings.definedPid, c.pid) << c.text;
  }
}

}  // namespace
}  // namespace testprogram

namespace testprogram {
namespace {

// One is the smallest value accepted. Zero, a negative number or a word gives the default, 31
// polls or 300 seconds, and is not raised to 1: -5 polls becomes 31.
TEST(StationSettingsFile, TheRebootAndToolBoundsAreAtLeastOne) {
  const struct {
    const char* text;
    std::int32_t polls;
    std::int32_t toolSeconds;
  } cases[] = {
      {"[Test]\n", 31, 300},
      {"[Test]\nBatchRebootPolls=90\n[RQX_LV]\nToolTimeout=20\n", 90, 20},
      {"[test]\nbatchrebootpolls = 1\n[rqx_lv]\ntooltimeout=1\n", 1, 1},
      {"[Test]\nBatchRebootPolls=0\n[RQX_LV]\nToolTimeout=0\n", 31, 300},
      {"[Test]\nBatchRebootPolls=-5\n[RQX_LV]\nToolTimeout=-1\n", 31, 300},
      {"[Test]\nBatchRebootPolls=many\n[RQX_LV]\nToolTimeout=long\n", 31, 300},
  };
  for (const auto& c : cases) {
    TempDir dir;
    StationSettings settings;
    ASSERT_TRUE(readStationSettings(dir.write("config.ini", c.text), settings));
    EXPECT_EQ(settings.batchRebootPolls, c.polls) << c.text;
    EXPECT_EQ(settings.toolTimeoutS, c.toolSeconds) << c.text;
  }
}

}  // namespace
}  // namespace testprogram

namespace testprogram {
namespace {

// The example settings an installer copies say they list every key the station
// reads, each with its default (MakerVID1 excepted, which names the udev rule's
// vendor id). The keys are those the readers ask for.
TEST(ExampleSettings, ListEveryKeyTheStationReadsWithItsDefault) {
  const std::filesystem::path example = std::filesystem::path(LV_SOURCE_DIR) / "packaging/config.ini";
  TempDir dir;
  const auto empty = dir.write("config.ini", "");
  StationSettings station;
  WindowSettings window;
  std::vector<platform::IniLookupRecorder::Lookup> asked;
  {
    platform::IniLookupRecorder recorder;
    readStationSettings(empty, station);
    readWindowSettings(empty, window);
    asked = recorder.lookups();
  }
  ASSERT_FALSE(asked.empty());

  const auto listed = platform::IniFile::load(example);
  ASSERT_TRUE(listed.loaded()) << example;
  for (const auto& [section, key] : asked) {
    EXPECT_TRUE(listed.find(section, key).has_value()) << "[" << section << "] " << key;
  }

  ASSERT_TRUE(readStationSettings(example, station));
  EXPECT_EQ(station, StationSettings{});
  ASSERT_TRUE(readWindowSettings(example, window));
  WindowSettings defaults;
  defaults.makerVid1 = window.makerVid1;
  EXPECT_EQ(window, defaults);
}

TEST(StationSettingsFile, TheRefusedFirmwareIsATextOfTheDeviceSection) {
  const struct {
    const char* text;
    const char* refused;
  } cases[] = {
      {"[DEVICE]\n", ""},  // none refused unless the station says so
      {"[DEVICE]\nRefusedFirmware=S1.3.30\n", "S1.3.30"},
      {"[device]\nrefusedfirmware = \"S1.3.31\"\n", "S1.3.31"},
      {"[Test]\nRefusedFirmware=S1.3.30\n", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    StationSettings settings;
    ASSERT_TRUE(readStationSettings(dir.write("config.ini", c.text), settings));
    EXPECT_EQ(settings.refusedFirmwareText, c.refused) << c.text;
    EXPECT_TRUE(settings.warnings.empty()) << c.text;
  }
}

// A firmware text is a type letter and a version of hexadecimal digits,
// "S1.3.30": seven characters. Anything else would refuse more (a bare "S"
// every type S controller) or nothing at all, so it refuses nothing and the
// station says so, naming the value.
TEST(StationSettingsFile, ARefusedFirmwareThatIsNoFirmwareTextIsRefusedWithAWarning) {
  const struct {
    const char* value;
    bool taken;
  } cases[] = {
      {"S1.3.30", true}, {"s1.3.30", true}, {"T2.0.1a", true}, {"I1.3.30", true}, {"U9.F.FF", true},
      {"S", false},      {"S1", false},     {"S1.3.3", false}, {"S1.3.300", false}, {"S1.3.30 ", true},
      {"S1-3-30", false}, {"Q1.3.30", false}, {"S1.3.3G", false}, {"1.3.30S", false}, {"S1.3.30 (r376)", false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    StationSettings settings;
    ASSERT_TRUE(readStationSettings(
        dir.write("config.ini", std::string("[DEVICE]\nRefusedFirmware=") + c.value + "\n"), settings));
    if (c.taken) {
      EXPECT_NE(settings.refusedFirmwareText, "") << c.value;
      EXPECT_TRUE(settings.warnings.empty()) << c.value;
      continue;
    }
    EXPECT_EQ(settings.refusedFirmwareText, "") << c.value;
    ASSERT_EQ(settings.warnings.size(), 1u) << c.value;
    EXPECT_NE(settings.warnings[0].find(std::string("RefusedFirmware=\"") + c.value + "\""), std::string::npos)
        << settings.warnings[0];
  }
}

}  // namespace
}  // namespace testprogram
