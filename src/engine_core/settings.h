#pragma once
// The station's settings file config.ini: every key the station reads, with its
// default, and the value rules shared by all of them. Section and key names match
// without regard to case; a missing key or an empty value takes the default.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine_core/reboot_wait.h"

namespace testprogram {

// How long the image tool may run before it is killed, in seconds.
inline constexpr std::int32_t kImageToolTimeoutS = 300;

inline constexpr std::string_view kSettingsFileName = "config.ini";

// What the test program reads.
struct StationSettings {
  // [DEVICE]
  std::uint32_t definedPid = 0;  // PID_HEX
  std::uint32_t definedVid = 0;  // VID_HEX
  // RefusedFirmware: a firmware identifier text in the controller's form (type
  // letter and version, "S1.3.30", in either case) that the controller check
  // refuses; empty (the default) refuses none, and so does a value of another
  // form, which gets a warning.
  std::string refusedFirmwareText;
  // [Test]
  bool doPreTest = true;                        // DPT
  std::int32_t defaultLocalMinThreshold = 100;  // DefaultLocalMinThreshold
  bool cleanLogBeforeTest = false;              // CleanLogBeforeTest
  bool enableButtonNeedRePlugin = false;        // EnableButtonNeedRePlugin
  std::int32_t batchRebootPolls = testitem::kRebootPolls;  // BatchRebootPolls: a batch run's reboot wait, 2 s each
  // [Device]
  bool saveIdInLog = false;  // SaveIDInLog
  // [Trunvex]
  bool useTrunvex = false;  // UseTrunvex
  // [RQX_LV]
  bool useRqxLv = false;     // UseRqxLv
  std::string rqxLvName;     // RqxLvName
  std::string obxFileName;   // ObxFileName
  bool forceUsingIsp = false;  // ForceUsingISP
  std::int32_t toolTimeoutS = kImageToolTimeoutS;  // ToolTimeout: seconds before the image tool is killed

  // What the station says at start-up about values it did not take, each naming
  // the key and the value.
  std::vector<std::string> warnings;

  bool operator==(const StationSettings&) const = default;
};

// What the main window reads itself.
struct WindowSettings {
  bool showGuiInBatchMode = false;    // [Test] ShowGUIInBatchMode
  bool fastConnection = false;        // [Connection] FastConnection
  std::int32_t connectionDelayMs = 500;  // [Connection] ConnectionDelay
  // The maker's vendor ids searched at connection (0: none); a value that is not
  // a 16-bit hexadecimal id counts as none.
  std::uint16_t makerVid1 = 0;  // [Connection] MakerVID1
  std::uint16_t makerVid2 = 0;  // [Connection] MakerVID2

  bool operator==(const WindowSettings&) const = default;
};

// Both read the file at `file`; false when it does not exist, and `out` then holds
// the defaults.
bool readStationSettings(const std::filesystem::path& file, StationSettings& out);
bool readWindowSettings(const std::filesystem::path& file, WindowSettings& out);

// Value rules, applied to the value as read (blanks and quotes already removed).
// Integers follow the INI reader's own rule (sign and leading digits).
// Switch: true exactly when the first character is an upper-case T.
bool settingSwitch(std::string_view value, bool fallback);
// Hexadecimal digits without prefix; any other character gives 0xFFFFFFFF.
std::uint32_t settingHex(std::string_view value, std::uint32_t fallback);
// A firmware text as the controller check compares it: a type letter (T, S, U,
// X or I) and a version of hexadecimal digits "d.d.dd", seven characters, in
// either case.
bool isFirmwareText(std::string_view value);

}  // namespace testprogram
