// Parameter-file programming through the executable in batch mode on the
// simulated controller: a panel's file whose serial number is a text with
// capitals programs and, after a reset, compares equal as written, and a
// programming option no integer holds is refused with its code in the datalog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/file_text.h"
#include "tests/e2e/station_fixture.h"

namespace {

using lv_e2e::kDemoConfig;
using lv_e2e::kSource;
using lv_e2e::programXml;
using lv_e2e::Station;
namespace fs = std::filesystem;

struct ParameterFileRun : Station {
  void SetUp() override {
    Station::SetUp();
    addConfiguration(kDemoConfig);
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
  }
  // The demo configuration as the panel's plain parameter file, with `serial` as
  // its serial number (an ASCII text entry).
  void addParameterFile(const std::string& name, const std::string& serial) {
    const std::string source =
        testsupport::readText(kSource / "data/conf-src" / (std::string(kDemoConfig) + ".xml"));
    const std::string entry = "<Name>Serial Number</Name>";
    const std::size_t at = source.find(entry);
    ASSERT_NE(at, std::string::npos);
    const std::size_t data = source.find("<Data>0</Data>", at);
    ASSERT_NE(data, std::string::npos);
    std::string edited = source;
    edited.replace(data, std::string("<Data>0</Data>").size(), "<Data>" + serial + "</Data>");
    dir.write(name, edited);
  }
  platform::ProcessResult runBatch(const std::string& program) {
    return run("sim", {program, "MSG"}, {"XDG_RUNTIME_DIR=" + (dir / "run").string()});
  }
  void expectInDatalog(std::initializer_list<const char*> lines, const platform::ProcessResult& result) {
    const std::string log = datalog();
    for (const char* line : lines)
      EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log << "\n" << result.output;
  }
};

TEST_F(ParameterFileRun, SerialNumberWithCapitalsProgramsComparesAndComesBack) {
  addParameterFile("panel.xml", "SN4711");
  // The compare after the reset reads the serial number back from the controller
  // that came back and compares it with the file's as written.
  addProgram("line.lvcf",
             programXml("line", {
                                    {"SetupConfig", "Program Flash (XMLS)", 0, 2, 0, "panel.xml"},
                                    {"ConnectDevice", "Reset Device", 2, 0, 1, ""},
                                    {"SetupConfig", "Compare Flash (XMLS)", 1, 0, 0, "panel.xml;0;2"},
                                }));
  const auto result = runBatch("line.lvcf");
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 1);
  expectInDatalog({">>SetupConfig, Program Flash (XMLS), PASS, 0000, (null), ",
                   ">>ConnectDevice, Reset Device, PASS, 0000, (null), ",
                   ">>SetupConfig, Compare Flash (XMLS), PASS, 0000, (null), ",
                   "\r\n>> PASS <<\r\n##Batch File End##"},
                  result);
  EXPECT_EQ(datalog().find("Reburn"), std::string::npos) << datalog();
}

TEST_F(ParameterFileRun, OptionNoIntegerHoldsIsRefusedWithItsCode) {
  addParameterFile("panel.xml", "SN4711");
  addProgram("line.lvcf",
             programXml("line", {{"SetupConfig", "Program Flash (XMLS)", 0, -1e308, 0, "panel.xml"}}));
  const auto result = runBatch("line.lvcf");
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 1);
  expectInDatalog({">>SetupConfig, Program Flash (XMLS), FAIL, 1814, Option Out Of Range: -1e+308, ",
                   "\r\n>> FAIL <<\r\n##Batch File End##"},
                  result);
}

}  // namespace
