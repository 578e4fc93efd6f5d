#include "engine_core/settings.h"

#include <utility>

#include "engine_core/text_functions.h"
#include "platform/ini.h"
#include "platform/number_text.h"

namespace testprogram {

bool settingSwitch(std::string_view value, bool fallback) {
  if (value.empty()) return fallback;
  return value.front() == 'T';
}

std::uint32_t settingHex(std::string_view value, std::uint32_t fallback) {
  // Wraps like a 32-bit register: only the last eight digits count.
  return value.empty() ? fallback : HexStr2Int(value);
}

bool isFirmwareText(std::string_view value) {
  constexpr std::string_view kLetters = "TSUXItsuxi";
  constexpr std::string_view kForm = "L#.#.##";
  if (value.size() != kForm.size()) return false;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const char c = value[i];
    const bool fits = kForm[i] == 'L'   ? kLetters.find(c) != std::string_view::npos
                      : kForm[i] == '#' ? platform::isHexDigit(c)
                                        : c == kForm[i];
    if (!fits) return false;
  }
  return true;
}

namespace {

bool readSwitch(const platform::IniFile& ini, std::string_view section, std::string_view key,
                bool fallback) {
  return settingSwitch(ini.getString(section, key, ""), fallback);
}

}  // namespace

bool readStationSettings(const std::filesystem::path& file, StationSettings& out) {
  out = StationSettings{};
  const auto ini = platform::IniFile::load(file);
  if (!ini.loaded()) return false;
  out.definedPid = settingHex(ini.getString("DEVICE", "PID_HEX", ""), out.definedPid);
  out.definedVid = settingHex(ini.getString("DEVICE", "VID_HEX", ""), out.definedVid);
  // A text of another form would refuse more than one firmware (a bare "S" every
  // type S controller) or none: it is not taken, and the station says so.
  const std::string refused = ini.getString("DEVICE", "RefusedFirmware", "");
  if (refused.empty() || isFirmwareText(refused)) {
    out.refusedFirmwareText = refused;
  } else {
    out.warnings.push_back("[DEVICE] RefusedFirmware=\"" + refused +
                           "\" in config.ini is not a firmware text of seven characters such as S1.3.30; "
                           "the station refuses no firmware by it.");
  }
  out.doPreTest = readSwitch(ini, "Test", "DPT", out.doPreTest);
  out.defaultLocalMinThreshold =
      ini.getInt("Test", "DefaultLocalMinThreshold", out.defaultLocalMinThreshold);
  out.cleanLogBeforeTest = readSwitch(ini, "Test", "CleanLogBeforeTest", out.cleanLogBeforeTest);
  out.enableButtonNeedRePlugin =
      readSwitch(ini, "Test", "EnableButtonNeedRePlugin", out.enableButtonNeedRePlugin);
  // Every wait has a bound: a count below one keeps the default.
  const std::int32_t polls = ini.getInt("Test", "BatchRebootPolls", out.batchRebootPolls);
  if (polls >= 1) out.batchRebootPolls = polls;
  out.saveIdInLog = readSwitch(ini, "Device", "SaveIDInLog", out.saveIdInLog);
  out.useTrunvex = readSwitch(ini, "Trunvex", "UseTrunvex", out.useTrunvex);
  out.useRqxLv = readSwitch(ini, "RQX_LV", "UseRqxLv", out.useRqxLv);
  out.rqxLvName = ini.getString("RQX_LV", "RqxLvName", out.rqxLvName);
  out.obxFileName = ini.getString("RQX_LV", "ObxFileName", out.obxFileName);
  out.forceUsingIsp = readSwitch(ini, "RQX_LV", "ForceUsingISP", out.forceUsingIsp);
  const std::int32_t toolSeconds = ini.getInt("RQX_LV", "ToolTimeout", out.toolTimeoutS);
  if (toolSeconds >= 1) out.toolTimeoutS = toolSeconds;
  return true;
}

bool readWindowSettings(const std::filesystem::path& file, WindowSettings& out) {
  out = WindowSettings{};
  const auto ini = platform::IniFile::load(file);
  if (!ini.loaded()) return false;
  out.showGuiInBatchMode = readSwitch(ini, "Test", "ShowGUIInBatchMode", out.showGuiInBatchMode);
  out.fastConnection = readSwitch(ini, "Connection", "FastConnection", out.fastConnection);
  out.connectionDelayMs = ini.getInt("Connection", "ConnectionDelay", out.connectionDelayMs);
  for (auto [key, slot] : {std::pair{"MakerVID1", &out.makerVid1},
                           std::pair{"MakerVID2", &out.makerVid2}}) {
    // A value that is no 16-bit hexadecimal id counts as none.
    if (const auto id = platform::parseNumber<std::uint16_t>(ini.getString("Connection", key, ""), 16)) *slot = *id;
  }
  return true;
}

}  // namespace testprogram
