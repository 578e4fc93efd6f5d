#pragma once
// The station executable end to end on the simulated controller: a station
// folder of a test's own (keys, configuration files, config.ini, a program) and
// lumivane-station started in it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "platform/process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "ui/core/program_file_scrambling.h"

namespace lv_e2e {

namespace fs = std::filesystem;

inline const fs::path kSource = LV_SOURCE_DIR;
inline constexpr const char* kDemoConfig = "Config-321921400";  // firmware 0x13302178

// `command` in `folder` without a display (Qt offscreen), with the NAME=value
// entries of `environment` added to this process's environment.
inline platform::ProcessResult runWithEnvironment(const std::vector<std::string>& environment,
                                                  const std::vector<std::string>& command,
                                                  const fs::path& folder, std::chrono::seconds timeout) {
  std::vector<std::string> argv{"/usr/bin/env", "QT_QPA_PLATFORM=offscreen"};
  argv.insert(argv.end(), environment.begin(), environment.end());
  argv.insert(argv.end(), command.begin(), command.end());
  return platform::runProcess(argv, folder, timeout);
}

// lumivane-station with `args` on LUMIVANE_HID=`hid`, for the station folder
// `station`; `environment` adds NAME=value entries. The station starts in
// `startIn` (the station folder unless given) with the station folder named as
// `stationDir` (its absolute name unless given).
inline platform::ProcessResult runStation(const fs::path& station, const std::string& hid,
                                          const std::vector<std::string>& args,
                                          std::vector<std::string> environment = {},
                                          std::optional<std::string> stationDir = std::nullopt,
                                          std::optional<fs::path> startIn = std::nullopt) {
  // The runtime folder (Qt's) goes with this run, never into the machine's own; a
  // test that looks into it afterwards names one of its own in `environment`.
  const TempDir runtime;
  environment.insert(environment.begin(), {"LUMIVANE_HID=" + hid,
                                           "LUMIVANE_STATION_DIR=" + stationDir.value_or(station.string()),
                                           "XDG_RUNTIME_DIR=" + runtime.path().string()});
  std::vector<std::string> command{LV_STATION_EXE};
  command.insert(command.end(), args.begin(), args.end());
  return runWithEnvironment(environment, command, startIn.value_or(station), std::chrono::seconds(60));
}

// The demo keys without the lines of one section.
inline std::string keysWithout(const std::string& section) {
  std::istringstream in(testsupport::readText(kSource / "data/keys.ini"));
  std::string kept, line;
  bool skipping = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') skipping = line.rfind("[" + section + "]", 0) == 0;
    if (!skipping) kept += line + "\n";
  }
  return kept;
}

// One item of a test program as its file writes it.
struct ProgramItem {
  std::string testType, testName;
  int subType = 0;
  double lowLimit = 0, highLimit = 0;
  std::string strValue;
};

inline std::string programXml(const std::string& name, const std::vector<ProgramItem>& items) {
  std::ostringstream xml;
  xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TestProgram name=\"" << name << "\">\r\n";
  for (const auto& item : items) {
    xml << "  <TestItem>\r\n    <TestType>" << item.testType << "</TestType>\r\n"
        << "    <TestName>" << item.testName << "</TestName>\r\n"
        << "    <EnableConsole>True</EnableConsole>\r\n    <EnableLog>True</EnableLog>\r\n"
        << "    <SubType>" << item.subType << "</SubType>\r\n"
        << "    <LowLimit>" << item.lowLimit << "</LowLimit>\r\n"
        << "    <HighLimit>" << item.highLimit << "</HighLimit>\r\n"
        << "    <StrValue>" << item.strValue << "</StrValue>\r\n  </TestItem>\r\n";
  }
  xml << "</TestProgram>\r\n";
  return xml.str();
}

class Station : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(kSource / "data/keys.ini", dir / "keys.ini");
    // As a production station keeps it.
    fs::permissions(dir / "keys.ini", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(dir / "conf");
    dir.write("config.ini", "[Connection]\r\nMakerVID1=29BD\r\nFastConnection=True\r\n"
                            "ConnectionDelay=10\r\n[Test]\r\nDPT=False\r\n");
  }

  void addConfiguration(const std::string& name) {
    fs::copy_file(kSource / "data/conf" / kDemoConfig, dir / "conf" / name);
  }

  // Writes the program `name` (X.lvcf) as X.lvcf.encp with the demo keys.
  void addProgram(const std::string& name, const std::string& xml) {
    const auto keys = platform::Keys::fromFile(dir / "keys.ini");
    platform::ScopedKeys scoped(keys);
    const std::vector<std::uint8_t> bytes(xml.begin(), xml.end());
    ASSERT_TRUE(LumivaneGUI::WriteProgramFile((dir / name).string(), bytes,
                                              {'D', 'e', 'm', 'o', '1', '2', '3', '4'}));
  }

  // lumivane-station in this test's station folder (runStation).
  platform::ProcessResult run(const std::string& hid, const std::vector<std::string>& args,
                              std::vector<std::string> environment = {},
                              std::optional<std::string> stationDir = std::nullopt,
                              std::optional<fs::path> startIn = std::nullopt) {
    return runStation(dir.path(), hid, args, std::move(environment), std::move(stationDir), std::move(startIn));
  }

  std::string datalog() const { return testsupport::readText(dir / "stavlo_testlog.txt"); }

  TempDir dir;
};

}  // namespace lv_e2e
