// A production program through the executable in batch mode on the simulated
// controller: the identity check, the parameter file programmed into the
// parameter flash keeping the panel's calibration, a reset, and the identity
// listing of the controller that came back; a serial number with capitals, and an
// option the item refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/file_text.h"
#include "tests/e2e/station_fixture.h"

namespace {

using lv_e2e::kDemoConfig;
using lv_e2e::kSource;
using lv_e2e::programXml;
using lv_e2e::Station;
namespace fs = std::filesystem;

// A value of section [section] of the demo keys.ini, as scripts/make-demo-config.sh reads it.
std::string demoKey(const std::string& section, const std::string& key) {
  std::istringstream text(testsupport::readText(kSource / "data/keys.ini"));
  bool inSection = false;
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') inSection = line == "[" + section + "]";
    if (inSection && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return {};
}

struct Production : Station {
  void SetUp() override {
    Station::SetUp();
    addConfiguration(kDemoConfig);
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
  }
  // The demo configuration as the panel's parameter file, enciphered by the
  // openssl command line under the demo XMLS key; with `serial`, that text is the
  // file's serial number (an ASCII text entry) in place of the demo's 0.
  void addParameterFile(const std::string& name, const std::string& serial = "") {
    const std::string key = demoKey("XMLS", "Key");
    const std::string iv = demoKey("XMLS", "IV");
    ASSERT_EQ(key.size(), 32u);
    ASSERT_EQ(iv.size(), 20u);
    fs::path plain = kSource / "data/conf-src" / (std::string(kDemoConfig) + ".xml");
    if (!serial.empty()) {
      std::string text = testsupport::readText(plain);
      const std::string demoSerial = "<Name>Serial Number</Name>";
      const std::size_t data = text.find("<Data>0</Data>", text.find(demoSerial));
      ASSERT_NE(data, std::string::npos);
      text.replace(data, std::string("<Data>0</Data>").size(), "<Data>" + serial + "</Data>");
      plain = dir.write(name + ".plain", text);
    }
    const std::vector<std::string> argv{
        "/usr/bin/env", "openssl", "enc", "-des-ede-cbc", "-K", key, "-iv", iv.substr(0, 16),
        "-in", plain.string(), "-out", (dir / name).string()};
    const auto made = platform::runProcess(argv, dir.path(), std::chrono::seconds(20));
    ASSERT_TRUE(made.succeeded()) << made.output << made.error;
  }
  // The program "line" of `items`, run in batch mode; a batch run ends with 1.
  platform::ProcessResult runLine(const std::vector<lv_e2e::ProgramItem>& items) {
    addProgram("line.lvcf", programXml("line", items));
    auto result = runBatch("line.lvcf");
    EXPECT_TRUE(result.started) << result.error;
    EXPECT_EQ(result.exitCode, 1);
    return result;
  }
  // Each of `lines` stands in the datalog the run left.
  void expectInDatalog(std::initializer_list<const char*> lines, const platform::ProcessResult& result) {
    const std::string log = datalog();
    for (const char* line : lines)
      EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log << "\n" << result.output;
  }
  platform::ProcessResult runBatch(const std::string& program) {
    return run("sim", {program, "MSG"}, {"XDG_RUNTIME_DIR=" + (dir / "run").string()});
  }
  // The files the station kept in the station folder's kept folder.
  std::size_t keptFiles() const {
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "kept", ec))
      n += entry.is_regular_file() ? 1 : 0;
    return n;
  }
};

TEST_F(Production, IdentityParameterFileAndResetRunToAPass) {
  addParameterFile("panel.xmls");
  const auto result = runLine({
      {"DeviceInfo", "Check FWID", 15, 0, 0,
       "00A10B02133021780000002000000010"},
      {"SetupConfig", "Program Flash (XMLS)", 0, 2, 0, "panel.xmls"},
      {"ConnectDevice", "Reset Device", 2, 0, 1, ""},
      {"DeviceInfo", "Get HW/SN/FW", 107, 0, 0, ""},
  });
  expectInDatalog(
      {
          ">>DeviceInfo, Check FWID, PASS, 0000, (null), ",
          "CALIBRATION_A00(H)=4000 (4000)\r\n",
          ">>SetupConfig, Program Flash (XMLS), PASS, 0000, (null), ",
          ">>ConnectDevice, Reset Device, PASS, 0000, (null), ",
          // The parameter file gives the controller its identification values,
          // which the station reads again when the controller comes back.
          "H/W ID(H)=00000000\r\nSN=0\r\nF/W ID(H)=S1.3.30 (r376)\r\n",
          ">>DeviceInfo, Get HW/SN/FW, PASS, 0000, (null), ",
          "\r\n>> PASS <<\r\n##Batch File End##",
      },
      result);
  EXPECT_EQ(keptFiles(), 0u) << "a passing run keeps no restore file nor calibration copy";
}

// A serial number with capitals is a text: programmed, and after a reset compared
// with what the controller that came back holds, as written.
TEST_F(Production, SerialNumberWithCapitalsProgramsAndComparesAfterAReset) {
  addParameterFile("panel.xmls", "SN4711");
  const auto result = runLine({
      {"SetupConfig", "Program Flash (XMLS)", 0, 2, 0, "panel.xmls"},
      {"ConnectDevice", "Reset Device", 2, 0, 1, ""},
      {"SetupConfig", "Compare Flash (XMLS)", 1, 0, 0, "panel.xmls;0;2"},
  });
  expectInDatalog(
      {
          ">>SetupConfig, Program Flash (XMLS), PASS, 0000, (null), ",
          ">>ConnectDevice, Reset Device, PASS, 0000, (null), ",
          ">>SetupConfig, Compare Flash (XMLS), PASS, 0000, (null), ",
          "\r\n>> PASS <<\r\n##Batch File End##",
      },
      result);
  EXPECT_EQ(datalog().find("Reburn"), std::string::npos) << datalog();
}

// A programming option no integer holds is refused with its code, and the datalog
// still ends with the verdict.
TEST_F(Production, OptionNoIntegerHoldsIsRefusedWithItsCode) {
  addParameterFile("panel.xmls");
  const auto result = runLine({{"SetupConfig", "Program Flash (XMLS)", 0, -1e308, 0, "panel.xmls"}});
  expectInDatalog(
      {
          ">>SetupConfig, Program Flash (XMLS), FAIL, 1814, Option Out Of Range: -1e+308, ",
          "\r\n>> FAIL <<\r\n##Batch File End##",
      },
      result);
}

TEST_F(Production, ParameterFileTheControllerDoesNotTakeFailsTheRun) {
  addProgram("line.lvcf",
             programXml("line", {{"SetupConfig", "Program Flash (XMLS)", 0, 0, 0, "missing.xmls"},
                                 {"ConnectDevice", "Reset Device", 2, 0, 1, ""}}));
  const auto result = runBatch("line.lvcf");
  EXPECT_EQ(result.exitCode, 1);
  const std::string log = datalog();
  EXPECT_NE(log.find(">>SetupConfig, Program Flash (XMLS), FAIL, 1802, Open File Error, "),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find(">>ConnectDevice"), std::string::npos) << "the run stops at the failure";
  EXPECT_NE(log.find(">> FAIL <<"), std::string::npos);
}

TEST_F(Production, BarCodeWithoutADisplayFailsAtOnce) {
  addProgram("scan.lvcf", programXml("scan", {{"BarCodeInfo", "Get BarCode", 0, 0, 1, "19;0"}}));
  const auto started = std::chrono::steady_clock::now();
  const auto result = runBatch("scan.lvcf");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("nobody can enter the bar code"), std::string::npos) << result.output;
  const std::string log = datalog();
  EXPECT_NE(log.find(">>BarCodeInfo, Get BarCode, FAIL, 1000, Get Barcode Error, "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(">> FAIL <<"), std::string::npos);
}

}  // namespace
