// The shipped production program on the simulated controller at 1 ms per
// report, on the virtual clock: what it leaves in the controller, and that a
// cycle takes the pauses it asks for and the wire's time, and no more.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/flash/flash_map.h"
#include "platform/process.h"
#include "support/file_text.h"
#include "tests/engine/production_station.h"

namespace testsupport {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

Bytes fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ProductionProgram : ::testing::Test {
  ProductionStation station{1ms};

  void SetUp() override { ASSERT_TRUE(station.ready()); }

  Bytes firmwareBlock(std::size_t n) {
    auto& flash = *station.controller().flash;
    std::lock_guard lock(flash.mutex);
    const auto all = flash.nor.bytes();
    const auto start = all.begin() + flash::layout::kFirmwareBlockStart;
    return Bytes(start, start + static_cast<std::ptrdiff_t>(n));
  }
};

TEST_F(ProductionProgram, ProgramsTheDemoFirmwareAndKeepsThePanelsCalibration) {
  // The panel was calibrated on the line before it reached the station.
  station.controllerHolds("CALIBRATION_A00", 0x4123);
  station.controllerHolds("CALIBRATION_B1", 250);
  station.runCycle();
  ASSERT_EQ(station.program().getState(), testprogram::tPState::Passed) << station.program().getConsole();

  // The firmware block holds the type S image of the demo firmware: its header
  // (magic, 0x9000 bytes in 1317 blocks of 28), the firmware and its padding.
  const Bytes raw = fileBytes(station.folder() / "production_fw.bin");
  ASSERT_EQ(raw.size(), 0x9000u);
  const Bytes block = firmwareBlock(32 + 1317 * 28);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 8), (Bytes{0xF5, 0x68, 0xE3, 0xA9, 0x25, 0x05, 0x00, 0x00}));
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), block.begin() + 32));
  EXPECT_TRUE(std::all_of(block.begin() + 32 + 0x9000, block.end(), [](std::uint8_t b) { return b == 0; }));

  // Through the firmware's backup and restore and the parameter file: the
  // panel's calibration, and the file's hardware id.
  EXPECT_EQ(station.lastingParameter("CALIBRATION_A00"), 0x4123);
  EXPECT_EQ(station.lastingParameter("CALIBRATION_B1"), 250);
  const std::string log = readText(station.folder() / "stavlo_testlog.txt");
  EXPECT_NE(log.find("CALIBRATION_A00(H)=4123 (4123)\r\n"), std::string::npos) << log;

  // The parameter file has no ids of its own: the controller came back with
  // those of its digest (bytes 18-19 and 16-17 of its SHA-1, as openssl has it).
  const std::vector<std::string> argv{"/usr/bin/env", "openssl", "dgst", "-sha1", "-r",
                                      (station.folder() / "production_panel.xmls").string()};
  const auto digest = platform::runProcess(argv, station.folder(), std::chrono::seconds(20));
  ASSERT_TRUE(digest.succeeded()) << digest.output << digest.error;
  const auto hexByte = [&](int n) { return std::stoi(digest.output.substr(2 * n, 2), nullptr, 16); };
  EXPECT_EQ(station.device().m_Parameters.get("XMLS_ID1"), hexByte(18) * 256 + hexByte(19));
  EXPECT_EQ(station.device().m_Parameters.get("XMLS_ID2"), hexByte(16) * 256 + hexByte(17));
  EXPECT_NE(log.find("\r\n>> PASS <<\r\n##Batch File End##\r\n"), std::string::npos) << log;
}

// Every pause the station asks for is one the items and the reboot handshake
// prescribe; a cycle that took longer than those and its reports would hold a
// wait of the station's own.
TEST_F(ProductionProgram, ACycleTakesItsPausesAndItsReportsAndNoMore) {
  for (int cycle = 0; cycle < 2; ++cycle) {
    SCOPED_TRACE(cycle);
    const CycleFigures figures = station.runCycle();
    ASSERT_EQ(station.program().getState(), testprogram::tPState::Passed) << station.program().getConsole();
    EXPECT_EQ(figures.wire, 1ms * static_cast<std::int64_t>(figures.reports));
    EXPECT_GT(figures.reports, 2000u);
    EXPECT_GT(figures.pauses, 6s) << "each of the two reboots waits more than 3 s";
    EXPECT_LE(figures.ratio(1ms), 1.02) << "cycle " << figures.cycle.count() / 1e6 << " ms, pauses "
                                        << figures.pauses.count() / 1e6 << " ms, reports " << figures.reports;
  }
}

}  // namespace
}  // namespace testsupport
