// config.ini: the INI reader with the station's lookup rules, and the settings the
// program and the main window take from it. A file reads as its text does, and no
// value handed out is longer than the station's read buffers held.
#include <array>
#include <string>
#include <utility>

#include "engine_core/settings.h"
#include "fuzz_support.h"
#include "platform/ini.h"

namespace {

using platform::IniFile;

// Looked up for every input, whether or not the text names them, so that missing keys are compared
// too.
constexpr std::array<std::pair<const char*, const char*>, 16> kStationKeys{{
    {"DEVICE", "PID_HEX"}, {"DEVICE", "VID_HEX"}, {"Test", "DPT"},
    {"Test", "DefaultLocalMinThreshold"}, {"Test", "CleanLogBeforeTest"},
    {"Test", "EnableButtonNeedRePlugin"}, {"Test", "ShowGUIInBatchMode"},
    {"Device", "SaveIDInLog"}, {"Trunvex", "UseTrunvex"}, {"RQX_LV", "UseRqxLv"},
    {"RQX_LV", "RqxLvName"}, {"RQX_LV", "ObxFileName"}, {"RQX_LV", "ForceUsingISP"},
    {"Connection", "FastConnection"}, {"Connection", "ConnectionDelay"},
    {"Connection", "MakerVID1"},
}};

// Looks one key up in both readers. Comparing the optionals also catches a key that only one of
// them finds, and the default of -7 makes both number readings comparable when the key is missing.
void checkSame(const IniFile& file, const IniFile& text, std::string_view section,
               std::string_view key) {
  const auto a = file.find(section, key);
  const auto b = text.find(section, key);
  fuzz::check(a == b, "config.ini reads otherwise from its file than from its text");
  if (a) fuzz::check(a->size() <= IniFile::kMaxValueLength, "a value is longer than 1023 characters");
  fuzz::check(file.getInt(section, key, -7) == text.getInt(section, key, -7),
              "a number reads otherwise from the file than from its text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setUpStation();
  const std::string_view text = fuzz::asText({data, size});
  // The same bytes go two ways, through a file on disk and straight from memory, and the two
  // readers must then agree on every key asked for.
  const auto path = fuzz::writeScratch("config.ini", {data, size});
  const IniFile file = IniFile::load(path);
  const IniFile parsed = IniFile::fromText(text);
  fuzz::check(file.loaded(), "a readable config.ini does not load");

  for (const auto& [section, key] : kStationKeys) checkSame(file, parsed, section, key);
  // Every key the text itself names, under the first section name before it.
  std::string section;
  // The step to the next line is made inside the body. A last line without a newline ends at
  // text.size(), which puts start one past it and ends the loop.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.front() == '[') {
      // For "[Test]" the bracket is at 5, so 4 characters are taken. Without a closing bracket the
      // whole rest of the line is the name.
      section = std::string(line.substr(1, line.find(']') == std::string_view::npos
                                               ? std::string_view::npos
                                               : line.find(']') - 1));
    } else if (const auto eq = line.find('='); eq != std::string_view::npos) {
      // The key is passed untrimmed, as in "a " from "a = 1", so both readers also face spaces,
      // stray carriage returns and empty keys. Before the first section line the section is empty.
      checkSame(file, parsed, section, line.substr(0, eq));
    }
  }

  testprogram::StationSettings station;
  testprogram::WindowSettings window;
  // Both readers of the settings must accept the file that loaded above, however malformed its
  // content is.
  fuzz::check(testprogram::readStationSettings(path, station) &&
                  testprogram::readWindowSettings(path, window),
              "a readable config.ini gives no settings");
  fuzz::check(station.rqxLvName.size() <= IniFile::kMaxValueLength &&
                  station.obxFileName.size() <= IniFile::kMaxValueLength,
              "a file name setting is longer than 1023 characters");
  return 0;
}
