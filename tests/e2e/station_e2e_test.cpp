// The station executable end to end on the simulated controller: each test makes
// a private station folder (keys, configuration files, config.ini, a program)
// and starts lumivane-station in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "ui/core/program_file_scrambling.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = LV_SOURCE_DIR;
constexpr const char* kDemoConfig = "Config-321921400";  // firmware 0x13302178

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Station : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(kSource / "data/keys.ini", dir / "keys.ini");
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

  platform::ProcessResult run(const std::string& hid, std::vector<std::string> args) {
    std::vector<std::string> argv{"/usr/bin/env", "LUMIVANE_HID=" + hid,
                                  "LUMIVANE_STATION_DIR=" + dir.path().string(),
                                  "QT_QPA_PLATFORM=offscreen"};
    argv.insert(argv.end(), extraEnv.begin(), extraEnv.end());
    argv.emplace_back(LV_STATION_EXE);
    argv.insert(argv.end(), args.begin(), args.end());
    return platform::runProcess(argv, dir.path(), std::chrono::seconds(60));
  }

  std::string datalog() const { return readAll(dir / "stavlo_testlog.txt"); }

  TempDir dir;
  std::vector<std::string> extraEnv;
};

std::string program(const std::string& name, int lowLimit) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TestProgram name=\"" + name +
         "\">\r\n  <TestItem>\r\n    <TestType>NoiseTest</TestType>\r\n"
         "    <TestName>ADC Level - Min</TestName>\r\n    <EnableConsole>True</EnableConsole>\r\n"
         "    <EnableLog>True</EnableLog>\r\n    <SubType>0</SubType>\r\n    <LowLimit>" +
         std::to_string(lowLimit) +
         "</LowLimit>\r\n    <HighLimit>0</HighLimit>\r\n    <StrValue>0;0;0</StrValue>\r\n"
         "  </TestItem>\r\n</TestProgram>\r\n";
}

// A program whose one item the station runs in full: the global reference image
// of the touch-panel kind, taken from one raw frame of the simulated panel.
std::string referenceImageProgram(const std::string& name) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TestProgram name=\"" + name +
         "\">\r\n  <TestItem>\r\n    <TestType>TouchPanel</TestType>\r\n"
         "    <TestName>Use Global Reference Image</TestName>\r\n"
         "    <EnableConsole>True</EnableConsole>\r\n    <EnableLog>True</EnableLog>\r\n"
         "    <SubType>11</SubType>\r\n    <LowLimit>0</LowLimit>\r\n"
         "    <HighLimit>0</HighLimit>\r\n    <StrValue></StrValue>\r\n"
         "  </TestItem>\r\n</TestProgram>\r\n";
}

TEST_F(Station, NoControllerGivesDeviceNotFoundExitOneAndNoDatalogLine) {
  addConfiguration(kDemoConfig);
  addProgram("p.lvcf", program("p", 0));
  const auto result = run("sim:none", {"p.lvcf", "MSG"});
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("Device not found !"), std::string::npos) << result.output;
  EXPECT_EQ(datalog(), "");
}

TEST_F(Station, RecoveryModeProceedsToTheRun) {
  // The boot loader's identity 0x13302FFE takes the newest file at or below revision 0xFFF.
  addConfiguration(kDemoConfig);
  addProgram("p.lvcf", program("p", 0));
  const auto result = run("sim:recovery", {"p.lvcf.encp", "MSG"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("Enter the recovery mode !"), std::string::npos) << result.output;
  EXPECT_NE(datalog().find("##Batch File Start##"), std::string::npos);
}

TEST_F(Station, FailingProgramLeavesItsFailVerdictAndExitsOne) {
  addConfiguration(kDemoConfig);
  addProgram("fail.lvcf", program("fail", 65535));
  const auto result = run("sim", {"fail.lvcf"});
  EXPECT_EQ(result.exitCode, 1);
  const std::string log = datalog();
  EXPECT_EQ(log.rfind("##Batch File Start##\r\nRQX441X-Stavlo V1.0.8.3\r\n", 0), 0u) << log;
  EXPECT_NE(log.find(">>NoiseTest, ADC Level - Min, FAIL, "), std::string::npos) << log;
  EXPECT_NE(log.find(">> FAIL <<"), std::string::npos) << log;
  EXPECT_NE(log.find("##Batch File End##"), std::string::npos) << log;
}

TEST_F(Station, PassingProgramLeavesItsPassVerdict) {
  addConfiguration(kDemoConfig);
  addProgram("pass.lvcf", referenceImageProgram("pass"));
  const auto result = run("sim", {"pass.lvcf", "NOSTOP"});
  EXPECT_EQ(result.exitCode, 1);
  const std::string log = datalog();
  EXPECT_EQ(log.rfind("##Batch File Start##\r\nRQX441X-Stavlo V1.0.8.3\r\n", 0), 0u) << log;
  EXPECT_NE(log.find(">>TouchPanel, Use Global Reference Image, PASS, 0000, (null), "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\r\n>> PASS <<\r\n##Batch File End##"), std::string::npos) << log;
}

TEST_F(Station, ConfigurationFileOfTheNearestLowerRevisionServes) {
  struct Case {
    std::vector<std::string> files;
    bool connects;
  };
  const std::vector<Case> table{
      {{kDemoConfig}, true},
      {{"Config-321921399"}, true},   // revision 0x177 for firmware revision 0x178
      {{"Config-321921401"}, false},  // only a newer revision: none serves
      {{}, false},
  };
  addProgram("p.lvcf", program("p", 65535));
  for (const auto& c : table) {
    fs::remove_all(dir / "conf");
    fs::create_directories(dir / "conf");
    fs::remove(dir / "stavlo_testlog.txt");
    for (const auto& f : c.files) addConfiguration(f);
    const auto result = run("sim", {"p.lvcf", "MSG"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output.find("Device not found !") == std::string::npos, c.connects)
        << (c.files.empty() ? "none" : c.files[0]) << "\n" << result.output;
    EXPECT_EQ(datalog().find("##Batch File Start##") != std::string::npos, c.connects);
  }
}

TEST_F(Station, ANamedProgramLeavesTheUsersFilesAsTheyWere) {
  addConfiguration(kDemoConfig);
  addProgram("prog.lvcf", program("prog", 65535));
  dir.write("prog.lvcf", "the user's own plain program");
  dir.write("prog.lvcf.enc", "the user's own file");
  run("sim", {"prog.lvcf"});
  EXPECT_EQ(readAll(dir / "prog.lvcf"), "the user's own plain program");
  EXPECT_EQ(readAll(dir / "prog.lvcf.enc"), "the user's own file");
  EXPECT_TRUE(fs::exists(dir / "prog.lvcf.encp"));
}

// A production program: program the firmware, reboot the controller and give
// the panel its parameters back, then judge.
std::string firmwareProgram(const std::string& name, const std::string& image) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TestProgram name=\"" + name +
         "\">\r\n  <TestItem>\r\n    <TestType>ProgFlash</TestType>\r\n"
         "    <TestName>Program Firmware</TestName>\r\n    <EnableConsole>True</EnableConsole>\r\n"
         "    <EnableLog>True</EnableLog>\r\n    <SubType>0</SubType>\r\n    <LowLimit>0</LowLimit>\r\n"
         "    <HighLimit>2</HighLimit>\r\n    <StrValue>" + image + "</StrValue>\r\n"
         "  </TestItem>\r\n</TestProgram>\r\n";
}

TEST_F(Station, AProductionProgramProgramsTheFirmwareRebootsAndRestoresTheParameters) {
  addConfiguration(kDemoConfig);
  addProgram("prod.lvcf", firmwareProgram("prod", "fw.bin"));
  std::string raw(0x2000, '\0');
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char>((i * 7 + 3) ^ (i >> 5));
  dir.write("fw.bin", raw);
  fs::create_directories(dir / "run");
  extraEnv = {"XDG_RUNTIME_DIR=" + (dir / "run").string()};

  const auto result = run("sim", {"prod.lvcf", "MSG"});
  EXPECT_EQ(result.exitCode, 1);
  const std::string log = datalog();
  EXPECT_NE(log.find(">>ProgFlash, Program Firmware, PASS, 0000, (null), "), std::string::npos)
      << log << result.output;
  EXPECT_NE(log.find("\r\n>> PASS <<\r\n##Batch File End##"), std::string::npos) << log;
  EXPECT_NE(result.output.find("ProgFlash::Execute()"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "fw.bin.sig")) << "the image's checksum file";
  // The verified restore freed its backup; only the check file is left.
  const fs::path temp = dir / "run" / ("lumivane-station-" + std::to_string(::geteuid()));
  int backups = 0, checks = 0;
  for (const auto& entry : fs::directory_iterator(temp)) {
    const std::string name = entry.path().filename().string();
    backups += name.starts_with("param-fw-");
    checks += name.starts_with("tmpStavlo-");
  }
  EXPECT_EQ(backups, 0);
  EXPECT_EQ(checks, 1);
}

TEST_F(Station, AProductionProgramWithAMissingImageEndsInFail) {
  addConfiguration(kDemoConfig);
  addProgram("prod.lvcf", firmwareProgram("prod", "missing.bin"));
  fs::create_directories(dir / "run");
  extraEnv = {"XDG_RUNTIME_DIR=" + (dir / "run").string()};
  const auto result = run("sim", {"prod.lvcf"});
  EXPECT_EQ(result.exitCode, 1);
  const std::string log = datalog();
  EXPECT_NE(log.find(">>ProgFlash, Program Firmware, FAIL, 1902, Open File Error, "), std::string::npos) << log;
  EXPECT_NE(log.find(">> FAIL <<"), std::string::npos) << log;
}

TEST(DemoPrograms, ShippedProgramFilesHoldTheirSource) {
  const auto keys = platform::Keys::fromFile(kSource / "data/keys.ini");
  platform::ScopedKeys scoped(keys);
  for (const char* name : {"demo_pass.lvcf", "demo_fail.lvcf"}) {
    const auto content =
        LumivaneGUI::ReadProgramFile((kSource / "data/programs" / name).string() + ".encp");
    ASSERT_TRUE(content.has_value()) << name;
    const std::string plain(content->plain.begin(), content->plain.end());
    EXPECT_EQ(plain, readAll(kSource / "data/programs" / (std::string(name) + ".xml"))) << name;
  }
}

}  // namespace
