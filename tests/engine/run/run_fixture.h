/*
 * Gives tests of a whole program run their stub items, their datalog helpers and a fixture that
 * puts a virtual clock, a scripted UI and a simulated HID host in place. A test calls connect()
 * first, queues its items, and then calls run(), which moves the queue into the program, starts a
 * lot and executes it. Afterwards the datalog, the console and the commands received by the
 * simulated firmware can be compared with what was expected. The settings are static members of
 * TestProgram, shared by the tests of one process, so the fixture resets them both before and
 * after a test.
 */
#pragma once
// A type S controller on the simulated link, connected to a controller object
// whose parameter model describes a 48 x 32 frame with a sensing window inside
// it, and a program bound to it with the program folder in a fresh folder. The
// settings are the defaults again after each test.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "engine_core/test_item.h"
#include "engine_core/datalog_texts.h"
#include "engine/program/run_data.h"
#include "engine/run/run_engine_rules.h"
#include "engine/program/test_program.h"
#include "panel/touch/local_min_flags.h"
#include "platform/hid/host.h"
#include "platform/paths.h"
#include "platform/virtual_clock.h"
#include "sim/host.h"
#include "sim/lumivane_controller.h"
#include "support/file_text.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace testprogram::runtest {

using testitem::t_TState;

// A kind that only this test knows: its outcome is set by the test.
class StubItem : public testitem::TestItem {
 public:
  // The name is copied into the base, not moved, because the body still needs it: "A" is reported
  // as "Stub A".
  StubItem(std::string name, t_TState outcome, std::uint32_t code = 0, std::string message = {})
      : TestItem(0, 0, name), outcome_(outcome), code_(code), message_(std::move(message)) {
    SetNames("StubItem", "Stub " + name, "StubItem\t: ");
  }
  // Leaves the chosen verdict in the base class fields, as a real item would. An outcome other
  // than Pass, Idle and Error included, gives the fail result.
  void Execute() override {
    ++runs;
    m_TestState = outcome_;
    m_ErrorCode = code_;
    m_ErrorMsg = message_;
    m_Result = outcome_ == t_TState::Pass ? testitem::kResultPass : testitem::kResultFail;
    AddLog("stub log of " + m_TestName + "\r\n");
    AddConsoleLine("stub console of " + m_TestName);
    if (!barCodeToScan.empty()) m_BarCode = barCodeToScan;
    sawReferenceFlag = globalReferenceFlag();
    sawUseGlobalData = get_UseGlobalData();
  }
  std::int32_t globalReferenceFlag() const {
    return m_GlobalReferenceBeSet ? *m_GlobalReferenceBeSet : -1;
  }
  int runs = 0;
  std::string barCodeToScan;
  // Stays -2 until Execute runs, so an item that never ran differs from one that was handed no
  // flag.
  std::int32_t sawReferenceFlag = -2;  // -1: handed no flag (the images were valid)
  std::uint16_t sawUseGlobalData = 99;

 private:
  t_TState outcome_;
  std::uint32_t code_;
  std::string message_;
};

inline std::string readAll(const std::filesystem::path& file) { return testsupport::readText(file); }

// Splits at CRLF and marks a last line that lacks it: "a\r\nb" gives "a" and "b<no CRLF>". A
// closing CRLF adds no empty line, and empty text gives no lines.
inline std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no CRLF>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The line without its trailing time stamp ", yyyy/mm/dd hh:mm:ss".
inline std::string withoutStamp(const std::string& line) {
  // Two characters for ", ", ten for the date, one space and eight for the time make 21.
  constexpr std::size_t kStamp = 21;
  if (line.size() < kStamp) return line;
  const std::string stamp = line.substr(line.size() - kStamp);
  // Only four separator positions are tested, not the digits. A line without them comes back
  // unchanged.
  const bool looksLikeStamp = stamp[0] == ',' && stamp[1] == ' ' && stamp[6] == '/' && stamp[12] == ' ';
  return looksLikeStamp ? line.substr(0, line.size() - kStamp) : line;
}

// The order of the members matters, as they are destroyed in reverse: the program goes before the
// device it points to, and the device before the simulated host and the clock.
struct RunFixture : ::testing::Test {
  platform::VirtualClock clock;
  platform::ScopedClock installedClock{clock};
  ScriptedUi ui;
  platform::ScopedUi installedUi{ui};
  TempDir dir;
  sim::LumivaneController controller = *sim::makeLumivaneController("S");
  sim::Host host{controller.core};
  hid::ScopedHost installedHost{host};
  lv_device::LumivaneDevice device;
  TestProgram program;
  std::shared_ptr<testitem::ProgressBar> bar = std::make_shared<testitem::ProgressBar>();
  std::shared_ptr<testitem::RichTextBox> box = std::make_shared<testitem::RichTextBox>();
  std::vector<std::shared_ptr<testitem::TestItem>> pending;

  static constexpr std::uint16_t kWidth = 48, kHeight = 32;
  // The window touches no edge of the frame: columns 0-1 and 41-47 and rows 0 and 30-31 lie
  // outside it.
  static constexpr std::uint16_t kFirstCS = 2, kLastCS = 40, kFirstCD = 1, kLastCD = 29;

  void SetUp() override {
    platform::setProgramFolderForTesting(dir.path());
    resetSettings();
    testitem::dftLocalMinTimeout = false;
    testitem::defaultLocalMin = false;
  }
  void TearDown() override {
    platform::setProgramFolderForTesting(std::nullopt);
    resetSettings();
    testitem::dftLocalMinTimeout = false;
  }
  static void resetSettings() {
    TestProgram::m_DoPreTest = true;
    TestProgram::m_DefaultLocalMinThreshold = 100;
    TestProgram::m_CleanLogBeforeTest = false;
    TestProgram::m_EnableButtonNeedRePlugin = false;
    TestProgram::m_SaveIDInLog = false;
    TestProgram::m_UseTrunvex = false;
    TestProgram::m_UseRqxLv = false;
    TestProgram::m_ForceUsingISP = false;
    TestProgram::m_SimulatedController = false;
  }

  // Connects with the given firmware revision.
  void connect(std::uint32_t revision = 0x178) {
    {
      // The simulated controller shares this state, so it is changed under the mutex. The inner
      // block releases the lock before the device starts to talk.
      std::lock_guard lock(controller.state->mutex);
      // The revision fills the low 12 bits: 0x178 gives 0x13302178. One above 0xFFF would fail the
      // check below.
      controller.state->identity.firmwareId = 0x13302000 | revision;
    }
    const auto& usb = controller.core->profile();
    device.m_HidTouch->findDevice(usb.vendorId, usb.productId);
    // A failed ASSERT returns from connect() alone. When SetUp made the call, gtest then skips the
    // test body.
    ASSERT_TRUE(device.m_HidTouch->isDeviceAttached());
    device.readDeviceID();
    ASSERT_EQ(device.ControllerType(), "S");
    ASSERT_EQ(device.firmwareId() & 0xFFF, revision);
    device.set_DeviceBootReady(true);
    ASSERT_TRUE(device.m_Parameters.create_default_config());
    // The geometry must be set after the defaults exist and before ResizeArrays, which sizes the
    // frame by it.
    setParameter("Phy_Frmbuf_W", kWidth);
    setParameter("Phy_Frmbuf_H", kHeight);
    setParameter("Phy_X1", kFirstCS);
    setParameter("Phy_Xn", kLastCS);
    setParameter("Phy_Y1", kFirstCD);
    setParameter("Phy_Yn", kLastCD);
    ASSERT_EQ(device.ResizeArrays(), lv_device::ResizeResult::Done);
    ASSERT_EQ(device.m_FrameWidth.load(), kWidth);
    program.setLumivaneDevice(&device);
  }

  // Turns an exception into a failure that names the parameter. FAIL leaves only this helper, so
  // connect() goes on with the next one.
  void setParameter(std::string_view name, std::int32_t value) {
    try {
      device.m_Parameters.set(name, value);
    } catch (const std::exception& e) {
      FAIL() << name << ": " << e.what();
    }
  }

  // The caller shares the item with the queue, so it can set a bar code before the run and read
  // the counters afterwards.
  std::shared_ptr<StubItem> addStub(std::string name, t_TState outcome, std::uint32_t code = 0,
                                    std::string message = {}) {
    auto item = std::make_shared<StubItem>(std::move(name), outcome, code, std::move(message));
    pending.push_back(item);
    return item;
  }
  void add(std::shared_ptr<testitem::TestItem> item) { pending.push_back(std::move(item)); }

  // The list in the order added (the program inserts in front).
  void commitItems() {
    // Queued A, B, C go in as C, B, A, which leaves A in front. Clearing the queue keeps a second
    // run from inserting them again.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) program.addBeforeTestItem(-1, *it);
    pending.clear();
  }

  // With nothing newly queued, a second call runs the items the program already holds.
  void run(bool batch, bool runOn = false) {
    commitItems();
    program.DefProgress(bar, box);
    program.StartLot("lot");
    program.Execute(batch, runOn);
  }

  std::filesystem::path logFile() const { return dir / std::string(kDatalogFileName); }
  std::vector<std::string> logLines() const { return crlfLines(readAll(logFile())); }
  std::vector<std::string> logLinesWithoutStamps() const {
    auto lines = logLines();
    for (auto& l : lines) l = withoutStamp(l);
    return lines;
  }

  // Commands the simulated firmware received, as (code, value).
  std::vector<std::pair<int, int>> commands() const {
    // Copied under the mutex, so the caller compares a snapshot that later commands cannot change.
    std::lock_guard lock(controller.state->mutex);
    std::vector<std::pair<int, int>> out;
    for (const auto& c : controller.state->commands) out.emplace_back(c.code, c.value);
    return out;
  }
};

}  // namespace testprogram::runtest
