// The firmware item's programming, compare and re-burn, and recovery check on
// the simulated controller, with the main window's reboot handling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "device/controller/controller_protocol.h"
#include "device/flash/flash.h"
#include "device/hid/wire_bytes.h"
#include "tests/engine/items/firmware_fixture.h"
#include "ui/core/program_requests.h"

namespace testprogram::testitem::firmwaretest {
namespace {

namespace layout = flash::layout;

// The type S image a raw firmware becomes, laid out by hand: magic, block
// count, the firmware padded with zeros to whole 28-byte blocks.
void expectImageOf(const Bytes& block, const Bytes& raw) {
  // This fatal check guards the reads below, which go up to byte 32 + raw.size(). It leaves only
  // this helper when it fails, so the calling test still goes on to its later lines.
  ASSERT_GE(block.size(), 32 + raw.size());
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 4), (Bytes{0xF5, 0x68, 0xE3, 0xA9}));
  // The count is a division rounded up. For the 0x3000-byte firmware, (12288 + 27) / 28 gives 439
  // blocks, or 12292 bytes, so the last four bytes are padding.
  EXPECT_EQ(UsbHid::wire::get32(block, 4), (raw.size() + 27) / 28);
  // Bytes 12 to 31 fill the header up to the firmware at byte 32. Bytes 8 to 11 are left unchecked
  // by this helper.
  EXPECT_TRUE(std::all_of(block.begin() + 12, block.begin() + 32, [](auto b) { return b == 0xFF; }));
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), block.begin() + 32));
}

// An empty range also counts as erased, because all_of is true when there is nothing to test.
bool erased(const Bytes& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](auto b) { return b == 0xFF; });
}

// Entry 2 of the parameter image: its value's low byte.
constexpr std::size_t kTunedByte = 6 * 2 + 4;

using Programming = FirmwareFixture;

TEST_F(Programming, ProgramsTheImageRebootsAndRestoresThePanelsParameters) {
  const Bytes raw = writeFirmware("fw.bin", 0x3000, 11);
  tunePanel(kTunedByte, 0x5C);
  const Bytes before = parameterFlash();
  auto fw = item(0, "fw.bin", 0, 2);
  run(*fw);

  EXPECT_EQ(fw->getState(), t_TState::Pass) << fw->getConsole();
  EXPECT_EQ(fw->get_Errorcode(), 0u);
  expectImageOf(firmwareBlock(32 + raw.size()), raw);
  {
    std::lock_guard lock(controller.flash->mutex);
    EXPECT_EQ(controller.flash->resets, 1u);
    EXPECT_FALSE(controller.flash->recoveryMode);
  }
  EXPECT_EQ(device.RebootDevice(), lv_device::reboot::kDeviceBack);
  EXPECT_EQ(device.firmwareId(), 0x13302178u) << "back with its firmware";
  EXPECT_EQ(parameterFlash(), before) << "the panel's tuning is back in the parameter flash";
  EXPECT_EQ(workingParameters()[kTunedByte], 0x5C);
  EXPECT_TRUE(keptFiles("param-fw-").empty()) << "a verified restore frees its backup";
  EXPECT_TRUE(keptFiles("tmpStavlo-").empty()) << "its check file goes with the backup";
  EXPECT_TRUE(fw->backupFile().empty());
  for (const char* line : {"Backup PFlash ...", "Loading file ...", "Check boot sector ...",
                           "Erasing Config ...", "Erasing ...", "Programming ...", "Verifying ...",
                           "Updated successful !!", "Please wait while device reset ...",
                           "Restoring the previous PFlash values ...", "Comparing XML file ..."}) {
    EXPECT_TRUE(consoleHas(*fw, line)) << line;
  }
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(Programming, TheLimitsChooseBackupRebootAndRestore) {
  struct Case {
    double low, high;
    bool reboot;
    bool restored;
  };
  const Case table[] = {
      {0, 0, false, false}, {1, 0, true, false}, {0, 1, false, true}, {0, 2, true, true}, {1, 1, true, true},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(::testing::Message() << "low " << c.low << " high " << c.high);
    ASSERT_TRUE(station->connect());
    tunePanel(kTunedByte, 0x5C);
    const Bytes before = parameterFlash();
    std::uint32_t resetsBefore = 0;
    {
      std::lock_guard lock(controller.flash->mutex);
      resetsBefore = controller.flash->resets;
    }
    // Each image its own file: a changed image under a name already loaded
    // would not match the checksum file kept beside it.
    const auto seed = static_cast<std::uint8_t>(c.low * 10 + c.high);
    const std::string name = "fw" + std::to_string(seed) + ".bin";
    writeFirmware(name, 0x2000, seed);
    auto fw = item(0, name, c.low, c.high);
    run(*fw);
    EXPECT_EQ(fw->getState(), t_TState::Pass) << fw->getConsole();
    std::lock_guard lock(controller.flash->mutex);
    EXPECT_EQ(controller.flash->resets - resetsBefore, c.reboot ? 1u : 0u);
    std::lock_guard store(controller.parameters->mutex);
    if (c.restored) {
      EXPECT_EQ(controller.parameters->lasting, before);
    } else {
      EXPECT_TRUE(erased(controller.parameters->lasting)) << "programming erases the parameter flash";
    }
  }
  EXPECT_TRUE(keptFiles("tmpStavlo").empty()) << "each restore's check file goes with its verified backup";
}

TEST_F(Programming, ImagePathsFollowTheItemsRule) {
  std::filesystem::create_directories(dir / "fw");
  const Bytes raw = writeFirmware("fw/main.bin", 0x1000, 3);
  // The leading backslash does not make the path absolute: it has to lead to the fw/main.bin
  // written under dir, with backslashes taken as folder separators.
  auto below = item(0, "\\fw\\main.bin");
  run(*below);
  EXPECT_EQ(below->getState(), t_TState::Pass) << below->getConsole();
  expectImageOf(firmwareBlock(32 + raw.size()), raw);

  // The default parameter names a file "0" in the program folder.
  auto byDefault = item(0, "0");
  run(*byDefault);
  EXPECT_EQ(byDefault->getState(), t_TState::Fail);
  EXPECT_EQ(byDefault->get_Errorcode(), 1902u);
  EXPECT_EQ(byDefault->get_ErrorMsg(), "Open File Error");
  EXPECT_TRUE(consoleHas(*byDefault, "Warning: File error (file may be corrupted) !!"));
}

// The console says which file could not be opened; the error keeps its own words.
TEST_F(Programming, AFirmwareFileThatCannotBeOpenedIsNamedOnTheConsole) {
  const struct {
    const char* name;
    const char* param;
    std::filesystem::path file;
  } cases[] = {
      {"missing in the program folder", "missing.bin", dir / "missing.bin"},
      {"missing below it", "\\fw\\gone.bin", dir / "fw" / "gone.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fw = item(0, c.param);
    run(*fw);
    EXPECT_EQ(fw->get_Errorcode(), 1902u);
    EXPECT_EQ(fw->get_ErrorMsg(), "Open File Error");
    EXPECT_TRUE(consoleHas(*fw, "Warning: File error (file may be corrupted) !! Path: " +
                                    c.file.string()))
        << fw->getConsole();
  }
}

// One row of the failure table: a knob that disturbs the simulated controller, and the code,
// message and console text the item must then give. The high limit comes last so that rows can
// omit it; the refused flash access row sets it to 0 and so runs without a backup.
struct FailureCase {
  const char* what;
  std::function<void(FirmwareFixture&)> knob;
  std::uint32_t code;
  const char* message;
  const char* console;
  double high = 2;  // backup, reboot and restore
};

// GoogleTest prints a parameter through this operator when a row fails. Without it the report
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.what; }

const std::vector<FailureCase>& failureTable() {
  static const std::vector<FailureCase> table{
      {"controller gone",
       [](FirmwareFixture& f) {
         f.controller.core->unplug();
         f.station->pump();  // the window releases it
       },
       1001, "Open Device Error", "No Lumivane device connected"},
      {"backup refused", [](FirmwareFixture& f) { f.parameterKnobs([](auto& s) { s.refuseLoad = true; }); }, 1911,
       "Backup PFlash Is Error", "Error in reading the parameters from Flash.\r\nError code = 6"},
      {"flash access refused", [](FirmwareFixture& f) { f.flashKnobs([](auto& s) { s.refuseUnlock = true; }); },
       1909, "Enable Flash  Error", "Warning: Enable flash error !!", 0},
      {"boot area unreadable", [](FirmwareFixture& f) { f.flashKnobs([](auto& s) { s.refuseReads = true; }); },
       1931, "Read Boot Sector Error", "Warning: Read boot sector error !!"},
      {"boot marker wrong", [](FirmwareFixture& f) { sim::setBootMarker(*f.controller.flash, {0, 0, 0, 0}); },
       1932, "Boot Magic Number Error", "Stop: boot magic number error !!"},
      {"parameter-flash erase refused",
       [](FirmwareFixture& f) { f.parameterKnobs([](auto& s) { s.refuseErase = true; }); }, 1903,
       "Erasing Parameters Error", "Warning: Error in erasing the parameters in Flash.\r\nError code = 6"},
      {"firmware erase refused", [](FirmwareFixture& f) { f.flashKnobs([](auto& s) { s.refuseErase = true; }); },
       1904, "Erasing Flash Error", "Warning: Error in erasing the parameters in Flash.\r\nError code = 6"},
      {"page write lost", [](FirmwareFixture& f) { f.controller.core->unplugAtStep(sim::Step::FlashPageWrite, 9); },
       1905, "Writing Flash Error", "Warning: Programming error !!"},
      {"read-back lost", [](FirmwareFixture& f) { f.controller.core->unplugAtStep(sim::Step::FirmwareRead); }, 1906,
       "Verifying Flash Error", "Warning: Checksum error !!"},
      {"page corrupted", [](FirmwareFixture& f) { f.flashKnobs([](auto& s) { s.nor.corruptNextProgram(); }); },
       1907, "Checksum Is Error", ") is not as expected (0x"},
      {"never back", [](FirmwareFixture& f) { f.restartKnobs([](auto& k) { k.neverReturn = true; }); }, 1909,
       "Timeout to Reboot Device", "did not come back"},
      {"back as firmware 0", [](FirmwareFixture& f) { f.restartKnobs([](auto& k) { k.firmwareId = 0; }); }, 1909,
       "Timeout to Reboot Device", ""},
      {"back as a refused platform",
       [](FirmwareFixture& f) { f.restartKnobs([](auto& k) { k.platform = lv_device::protocol::MV480P; }); }, 1909,
       "Timeout to Reboot Device", ""},
      {"back as another device",
       [](FirmwareFixture& f) {
         f.restartKnobs([](auto& k) { k.usbIds = sim::Controller::UsbIds{0x1234, 0x5678}; });
       },
       1909, "Timeout to Reboot Device", ""},
      {"back in its boot loader",
       [](FirmwareFixture& f) {
         f.restartKnobs([](auto& k) {
           k.firmwareId = 0;
           k.usbIds = sim::Controller::UsbIds{lv_device::protocol::kRecoveryVid, lv_device::protocol::kRecoveryPid};
         });
       },
       1929, "Security Key Feedback Error", "came back in its boot loader"},
      {"back as another panel on the same port",
       [](FirmwareFixture& f) { f.restartKnobs([](auto& k) { k.hardwareId = 0x00BEEF01; }); }, 1010,
       "Another Device Came Back", "HW 00BEEF01"},
      {"restore refused", [](FirmwareFixture& f) { f.parameterKnobs([](auto& s) { s.refuseWrite = true; }); }, 1910,
       "Restore PFlash Is Error", "Error in writing the new parameters in Flash.\r\nError code = 6"},
  };
  return table;
}

// The fixture already brings the GoogleTest base class, so only the parameter interface is added
// here.
struct ProgrammingFailure : FirmwareFixture, ::testing::WithParamInterface<FailureCase> {};

TEST_P(ProgrammingFailure, GivesItsCodeMessageAndConsoleLine) {
  const FailureCase& c = GetParam();
  // The image is valid and written before the knob acts, so the failure comes from the knob and
  // not from a missing file.
  writeFirmware("fw.bin", 0x2000, 5);
  c.knob(*this);
  auto fw = item(0, "fw.bin", 0, c.high);
  run(*fw);
  EXPECT_NE(fw->getState(), t_TState::Pass);
  EXPECT_EQ(fw->get_Errorcode(), c.code);
  EXPECT_EQ(fw->get_ErrorMsg(), c.message);
  // The expected text is a part of the console, not the whole of it. The corrupted page row relies
  // on this and names only the words between the two checksums.
  EXPECT_TRUE(consoleHas(*fw, c.console)) << fw->getConsole();
  // The wrong boot marker also leaves two traces that other rows do not check: the four bytes
  // read, all 0 as the knob set them, in the log, and a message box for the operator.
  if (c.code == 1932) {
    EXPECT_EQ(fw->getLogContent(), "buffer[0] : 0 buffer[1] : 0 buffer[2] : 0 buffer[3] : 0\r\n");
    EXPECT_TRUE(ui.sawText("Serious error in checking the boot magic number!"));
  }
}

// Every row runs as a test of its own with a newly built fixture, so a knob turned in one row is
// not carried into the next.
INSTANTIATE_TEST_SUITE_P(CodeTable, ProgrammingFailure, ::testing::ValuesIn(failureTable()), RowName());

}  // namespace
}  // namespace testprogram::testitem::firmwaretest

namespace testprogram::testitem::firmwaretest {
namespace {

// The reset is ignored: the old firmware goes on running, and the window's
// reconnect would find the controller still there. Whether the window is busy
// elsewhere (it answers only the wait's monitor resets) or its loop goes on
// (plain messages in reboot state 1, which are no removal), the item sees that
// the controller never left.
TEST_F(Programming, AControllerThatNeverLeftTheBusIsNoRebootAndKeepsTheBackup) {
  restartKnobs([](sim::RestartKnobs& k) { k.neverLeave = true; });
  for (const bool windowLoopGoesOn : {false, true}) {
    SCOPED_TRACE(windowLoopGoesOn ? "the window's loop goes on" : "the window is busy elsewhere");
    tunePanel(kTunedByte, 0x5C);
    const std::string image = windowLoopGoesOn ? "fw2.bin" : "fw1.bin";
    writeFirmware(image, 0x2000, windowLoopGoesOn ? 14 : 13);
    auto fw = item(0, image, 0, 2);
    if (windowLoopGoesOn) {
      run(*fw);
    } else {
      fw->EventMonitorReset.add([this](TestItem&) {
        LumivaneGUI::answerMonitorReset(device, [this] { return station->connect(); });
      });
      fw->Execute();
    }
    EXPECT_EQ(fw->getState(), t_TState::Fail) << fw->getConsole();
    EXPECT_EQ(fw->get_Errorcode(), 1908u);
    EXPECT_EQ(fw->get_ErrorMsg(), "Timeout to Reset Device");
    EXPECT_TRUE(consoleHas(*fw, "Warning: the controller did not leave the bus after the reset !!"));
    EXPECT_FALSE(consoleHas(*fw, "Restoring")) << "nothing restored under the old firmware";
    EXPECT_TRUE(consoleHas(*fw, "Warning: the parameter-flash backup is kept in " + (dir / "kept").string()))
        << "the console names the backup";
    // A batch run shows no console: the test log names it too.
    EXPECT_NE(fw->getLogContent().find("Warning: the parameter-flash backup is kept in " + (dir / "kept").string()),
              std::string::npos)
        << fw->getLogContent();
    EXPECT_EQ(device.RebootDevice(), lv_device::reboot::kIdle) << "no reboot left for the window to track";
    // The engineer puts the kept backup back (tunePanel above) and takes it out of
    // the kept folder, so that the next run does not stop for it.
    for (const auto& kept : keptFiles("param-fw-")) std::filesystem::rename(kept, dir.path() / kept.filename());
  }
  std::size_t backups = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().starts_with("param-fw-")) ++backups;
  EXPECT_EQ(backups, 2u) << "each run kept its backup";
}

// This test writes no firmware file. Code 1008, where a missing file gives 1902, shows that the
// model is checked before the file is opened.
TEST_F(Programming, TheModelCheckAndAnUnknownSubTypeFailWithACode) {
  device.set_ControllerType("U");
  auto other = item(0, "fw.bin");
  run(*other);
  EXPECT_EQ(other->get_Errorcode(), 1008u);
  EXPECT_EQ(other->get_ErrorMsg(), "Not support this model");
  EXPECT_NE(other->getState(), t_TState::Pass);

  // The type goes back to S so that the second item gets past the model check and fails for its
  // sub-type 9.
  device.set_ControllerType("S");
  auto unknown = item(9, "fw.bin");
  run(*unknown);
  EXPECT_EQ(unknown->getState(), t_TState::Fail);
  EXPECT_NE(unknown->get_Errorcode(), 0u) << "a FAIL always carries a code";
}

}  // namespace
}  // namespace testprogram::testitem::firmwaretest
