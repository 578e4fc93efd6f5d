#pragma once
// The station executable end to end on the simulated controller: each test makes
// a private station folder (keys, configuration files, config.ini, a program)
// and starts lumivane-station in it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "ui/core/program_file_scrambling.h"

namespace lv_e2e {

namespace fs = std::filesystem;

inline const fs::path kSource = LV_SOURCE_DIR;
inline constexpr const char* kDemoConfig = "Config-321921400";  // firmware 0x13302178

inline std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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

  // `environment` adds NAME=value entries to the station's environment. The
  // station starts in `startIn` (the station folder unless given) with the
  // station folder named as `stationDir` (its absolute name unless given).
  platform::ProcessResult run(const std::string& hid, std::vector<std::string> args,
                              std::vector<std::string> environment = {},
                              std::optional<std::string> stationDir = std::nullopt,
                              std::optional<fs::path> startIn = std::nullopt) {
    std::vector<std::string> argv{"/usr/bin/env", "LUMIVANE_HID=" + hid,
                                  "LUMIVANE_STATION_DIR=" + stationDir.value_or(dir.path().string()),
                                  "QT_QPA_PLATFORM=offscreen"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.insert(argv.end(), extraEnv.begin(), extraEnv.end());
    argv.push_back(LV_STATION_EXE);
    argv.insert(argv.end(), args.begin(), args.end());
    return platform::runProcess(argv, startIn.value_or(dir.path()), std::chrono::seconds(60));
  }

  std::string datalog() const { return readAll(dir / "stavlo_testlog.txt"); }

  TempDir dir;
  // NAME=value entries every run of the test adds to the station's environment.
  std::vector<std::string> extraEnv;
};

}  // namespace lv_e2e
