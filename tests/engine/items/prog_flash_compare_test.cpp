// The firmware item's compare with re-burn, and its recovery-firmware check.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "device/controller/controller_protocol.h"
#include "device/flash/flash_map.h"
#include "device/hid/wire_bytes.h"
#include "tests/engine/items/firmware_fixture.h"

namespace testprogram::testitem::firmwaretest {
namespace {

namespace layout = flash::layout;

// Counts hits that do not overlap, because the search goes on behind the previous hit: "aa" is
// found twice in "aaaa". `part` must not be empty, since its length is what moves the search
// forward.
std::size_t occurrences(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Digits pass in either mode; letters pass only in the case asked for. "12AF" is accepted with
// upperCase and "12af" without it, while "1234" passes both ways. Empty text is rejected, as
// all_of alone would accept it.
bool hexDigits(std::string_view text, bool upperCase) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [upperCase](char c) {
    return (c >= '0' && c <= '9') || (upperCase ? (c >= 'A' && c <= 'F') : (c >= 'a' && c <= 'f'));
  });
}

// "Warning: Checksum (0x<device>) is not as expected (0x<file>)" with at least
// four digits on each side in the given letter case.
bool hasChecksumWarning(const std::string& console, bool upperCase) {
  const std::string head = "Warning: Checksum (0x", middle = ") is not as expected (0x";
  const auto at = console.find(head);
  if (at == std::string::npos) return false;
  const auto mid = console.find(middle, at);
  // If the middle part is missing, `end` becomes npos as well, so the one test below covers both
  // failures.
  const auto end = mid == std::string::npos ? mid : console.find(')', mid + middle.size());
  if (end == std::string::npos) return false;
  // Each number is cut out between its two marks. In "Warning: Checksum (0x1a2b) is not as
  // expected (0x3c4d)" the head is 21 characters long and the middle starts at 25, so the first
  // number has 4 characters; the second starts at 49 and ends before the bracket at 53.
  const std::string got = console.substr(at + head.size(), mid - at - head.size());
  const std::string expected = console.substr(mid + middle.size(), end - mid - middle.size());
  return got.size() >= 4 && expected.size() >= 4 && hexDigits(got, upperCase) && hexDigits(expected, upperCase);
}

// The compare tests need a known image in the flash first, and programFirst puts it there with a
// real programming run. Its ASSERT returns from the helper only, so the calling test goes on after
// a failure.
struct CompareTest : FirmwareFixture {
  // Programs `name` first, so that the flash holds it.
  void programFirst(const std::string& name) {
    auto first = item(0, name);
    run(*first);
    ASSERT_EQ(first->getState(), t_TState::Pass) << first->getConsole();
  }
  std::uint32_t sectorErases() const {
    std::lock_guard lock(controller.flash->mutex);
    return controller.flash->nor.sectorErases();
  }
};

TEST_F(CompareTest, AMatchingImageComparesWithoutTouchingTheFlash) {
  writeFirmware("fw.bin", 0x2800, 21);
  programFirst("fw.bin");
  // 0x2900 is 256 more than the size given to writeFirmware, so bytes around the image are
  // compared as well as the image.
  const Bytes block = firmwareBlock(0x2900);
  const Bytes pflash = parameterFlash();
  // The parameter text holds the file name, the re-burn option and the re-burn count, as the
  // getters at the end confirm. Re-burning is allowed here but must not happen, because the
  // checksums agree.
  auto cmp = item(1, "fw.bin;1;2");
  run(*cmp);
  EXPECT_EQ(cmp->getState(), t_TState::Pass) << cmp->getConsole();
  EXPECT_TRUE(consoleHas(*cmp, "Compared successful !!"));
  EXPECT_FALSE(consoleHas(*cmp, "Reburn"));
  EXPECT_EQ(firmwareBlock(0x2900), block);
  EXPECT_EQ(parameterFlash(), pflash);
  EXPECT_EQ(cmp->get_BINFilePath(), "fw.bin");
  EXPECT_EQ(cmp->get_ReburnOption(), 1);
  EXPECT_EQ(cmp->get_ReburnBINFileTimes(), 2);
}

TEST_F(CompareTest, AChangedImageFailsOrIsReburnedUpToTheCount) {
  struct Case {
    const char* params;
    bool passed;
    const char* text;
    std::uint32_t code;
  };
  const Case table[] = {
      {"new.bin", false, nullptr, 2104},           // only a file name: no re-burn
      {"new.bin;0;0", false, nullptr, 2104},
      {"new.bin;x;y", false, nullptr, 2104},       // non-numeric: 0
      {"new.bin;0;1", true, "Reburn BIN OK.", 0},  // re-burned without a backup
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.params);
    writeFirmware("old.bin", 0x2000, 31);
    programFirst("old.bin");
    const Bytes raw = writeFirmware("new.bin", 0x2000, 32);
    auto cmp = item(1, c.params);
    run(*cmp);
    EXPECT_EQ(cmp->getState() == t_TState::Pass, c.passed) << cmp->getConsole();
    if (!c.passed) {
      EXPECT_EQ(cmp->get_Errorcode(), c.code);
      EXPECT_EQ(cmp->get_ErrorMsg(), "Checksum Is Error");
      EXPECT_TRUE(hasChecksumWarning(cmp->getConsole(), false)) << cmp->getConsole();
      continue;
    }
    EXPECT_TRUE(consoleHas(*cmp, c.text));
    // Without a backup the parameter flash the re-burn erased stays erased, and the log says so.
    EXPECT_EQ(cmp->getLogContent(), "Reburn BIN File OK.\r\nPFlash Erased, Not Restored.\r\n");
    EXPECT_FALSE(consoleHas(*cmp, "Backup PFlash ..."));
    const Bytes block = firmwareBlock(32 + raw.size());
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), block.begin() + 32)) << "the new image is in the flash";
  }
}

TEST_F(CompareTest, AReburnCountAboveTheCapMakesTenAttempts) {
  // No such file: the compare and every re-burn fail at once, so only the cap ends them.
  auto cmp = item(1, "missing.bin;0;50");
  run(*cmp);
  EXPECT_EQ(cmp->getState(), t_TState::Fail);
  EXPECT_NE(cmp->get_Errorcode(), 0u);
  // The getter still reports the 50 that was asked for; the cap applies to the attempts, not to
  // the stored parameter.
  EXPECT_EQ(cmp->get_ReburnBINFileTimes(), 50);
  EXPECT_TRUE(consoleHas(*cmp, "Re-burn count 50 taken as 10.")) << cmp->getConsole();
  EXPECT_EQ(occurrences(cmp->getConsole(), "Loading file ..."), 1u + 10u) << "the compare's load and ten re-burns";
  EXPECT_TRUE(consoleHas(*cmp, "Reburn BIN File Fail."));
}

TEST_F(CompareTest, AReburnWithBackupBacksUpOnceAndRestoresAfterTheAttemptThatPassed) {
  writeFirmware("old.bin", 0x2000, 41);
  programFirst("old.bin");
  tunePanel(16, 0x77);
  const Bytes before = parameterFlash();
  writeFirmware("new.bin", 0x2000, 42);
  // The first re-burn writes a corrupted page and fails its verify; the second passes.
  flashKnobs([](sim::FlashSide& f) { f.nor.corruptNextProgram(); });
  auto cmp = item(1, "new.bin;1;2");
  run(*cmp);
  EXPECT_EQ(cmp->getState(), t_TState::Pass) << cmp->getConsole();
  EXPECT_EQ(occurrences(cmp->getConsole(), "Backup PFlash ..."), 1u) << "one backup per run";
  EXPECT_EQ(occurrences(cmp->getConsole(), "Programming ..."), 2u);
  EXPECT_TRUE(consoleHas(*cmp, "Restoring the previous PFlash values ..."));
  EXPECT_TRUE(consoleHas(*cmp, "Reburn BIN OK."));
  EXPECT_EQ(parameterFlash(), before) << "the backup, not the erased flash, came back";
  EXPECT_TRUE(keptFiles("param-fw-").empty());
}

TEST_F(CompareTest, ReburnsThatAllFailKeepTheBackupAndNameIt) {
  writeFirmware("old.bin", 0x2000, 51);
  programFirst("old.bin");
  // The panel tuned after that first programming, which erased its parameter flash.
  tunePanel(16, 0x78);
  writeFirmware("new.bin", 0x2000, 52);
  // Every re-burn's first page write loses the controller.
  controller.core->unplugAtStep(sim::Step::FlashPageWrite, 3);
  auto cmp = item(1, "new.bin;2;2");
  run(*cmp);
  EXPECT_EQ(cmp->getState(), t_TState::Fail);
  EXPECT_NE(cmp->get_Errorcode(), 0u);
  EXPECT_TRUE(consoleHas(*cmp, "Reburn BIN File Fail."));
  const auto kept = keptFiles("param-fw-");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(consoleHas(*cmp, kept[0].string())) << cmp->getConsole();
  // The test log names the kept backup too.
  EXPECT_EQ(cmp->getLogContent(), "Reburn BIN File Fail.\r\nWarning: the parameter-flash backup is kept in " +
                                      kept[0].string() + " !!\r\n");
}

TEST_F(CompareTest, FlashAccessAndReadBackFailuresHaveTheirCodes) {
  writeFirmware("fw.bin", 0x2000, 71);
  programFirst("fw.bin");
  flashKnobs([](sim::FlashSide& f) { f.refuseUnlock = true; });
  auto closed = item(1, "fw.bin");
  run(*closed);
  EXPECT_EQ(closed->get_Errorcode(), 1009u);
  EXPECT_EQ(closed->get_ErrorMsg(), "Enable Flash Error");
  EXPECT_TRUE(consoleHas(*closed, "Enable Flash Error."));

  // Access has to be allowed again, or the second compare would stop at 1009 and never get to the
  // read that loses the controller.
  flashKnobs([](sim::FlashSide& f) { f.refuseUnlock = false; });
  controller.core->unplugAtStep(sim::Step::FirmwareRead);
  auto lost = item(1, "fw.bin");
  run(*lost);
  EXPECT_EQ(lost->get_Errorcode(), 2103u);
  EXPECT_EQ(lost->get_ErrorMsg(), "Verifying Flash Error");
  EXPECT_TRUE(consoleHas(*lost, "Warning: Checksum error !!"));
}

TEST_F(CompareTest, AMissingImageFailsAsAnOpenErrorNotAnEnableError) {
  auto cmp = item(1, "missing.bin;1;0");
  run(*cmp);
  EXPECT_EQ(cmp->getState(), t_TState::Fail);
  EXPECT_EQ(cmp->get_Errorcode(), 2102u);
  EXPECT_EQ(cmp->get_ErrorMsg(), "Open File Error");
  // The console shows the path after it has been resolved against the program folder, not the bare
  // name from the parameters.
  EXPECT_TRUE(consoleHas(*cmp, "Warning: File error !! Path: " + (dir / "missing.bin").string()));
}

using RecoveryCheck = FirmwareFixture;

TEST_F(RecoveryCheck, TheRecoveryCopyIsCheckedAgainstItsHeader) {
  struct Case {
    const char* what;
    void (*spoil)(sim::SerialNorFlash&);
    std::uint32_t code;
  };
  const Case table[] = {
      {"intact", [](sim::SerialNorFlash&) {}, 0},
      {"flash access refused", nullptr, 1909},
      {"a byte changed",
       [](sim::SerialNorFlash& nor) {
         const std::uint8_t b = nor.bytes()[layout::kRecoveryImageStart + 40] ^ 0x10;
         nor.load(layout::kRecoveryImageStart + 40, std::vector<std::uint8_t>{b});
       },
       1907},
      {"header claims too much",
       [](sim::SerialNorFlash& nor) {
         std::vector<std::uint8_t> count(4);
         ASSERT_TRUE(UsbHid::wire::put32(count, 0, 0x10000));
         nor.load(layout::kRecoveryImageStart + 4, count);
       },
       1930},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    flashKnobs([&](sim::FlashSide& f) {
      f.refuseUnlock = c.spoil == nullptr;
      if (c.spoil) c.spoil(f.nor);
    });
    auto check = item(3, "ignored");
    run(*check);
    if (c.code == 0) {
      EXPECT_EQ(check->getState(), t_TState::Pass) << check->getConsole();
      EXPECT_TRUE(consoleHas(*check, "Updated successful !!"));
    } else {
      EXPECT_EQ(check->getState(), t_TState::Fail);
      EXPECT_EQ(check->get_Errorcode(), c.code);
    }
    if (c.code == 1907) {
      EXPECT_TRUE(hasChecksumWarning(check->getConsole(), true)) << check->getConsole();
      EXPECT_EQ(check->get_ErrorMsg(), "Checksum Is Error");
    }
    if (c.code == 1909) {
      EXPECT_EQ(check->get_ErrorMsg(), "Enable Flash  Error");
      EXPECT_TRUE(consoleHas(*check, "Warning: Enable flash error !!"));
    }
    if (c.code == 1930) {
      EXPECT_EQ(check->get_ErrorMsg(), "Get Checksum Error");
      EXPECT_TRUE(consoleHas(*check, "Warning: Checksum error !!"));
    }
  }
}

struct RecoveryProgramming : FirmwareFixture {
  // The firmware block's start erased and a register reset: the controller
  // comes back in its boot loader, its parameter flash as the panel's tuning left it.
  void SetUp() override {
    FirmwareFixture::SetUp();
    tunePanel(16, 0x6D);
    ASSERT_NO_FATAL_FAILURE(enterRecoveryMode());
    writeFirmware("fw.bin", 0x2000, 61);
  }
};

TEST_F(RecoveryProgramming, BringsTheControllerBackWithTheParameterFlashItKept) {
  const Bytes before = parameterFlash();
  auto fw = item(0, "fw.bin", 0, 2);
  run(*fw);
  EXPECT_EQ(fw->getState(), t_TState::Pass) << fw->getConsole();
  EXPECT_EQ(device.ControllerType(), "S");
  EXPECT_TRUE(consoleHas(*fw, "Backup PFlash ...")) << "the boot loader keeps the parameter flash";
  EXPECT_TRUE(consoleHas(*fw, "Restoring the previous PFlash values ..."));
  EXPECT_EQ(device.firmwareId(), 0x13302178u) << "back with its firmware";
  EXPECT_EQ(parameterFlash(), before) << "the panel's tuning is back";
  EXPECT_TRUE(keptFiles("param-fw-").empty()) << "a verified restore frees its backup";
}

TEST_F(RecoveryProgramming, ABackupTheBootLoaderCannotGiveIsSaidAndProgrammingGoesOn) {
  parameterKnobs([](sim::ParameterStore& s) { s.refuseLoad = true; });
  auto fw = item(0, "fw.bin", 0, 2);
  run(*fw);
  EXPECT_EQ(fw->getState(), t_TState::Pass) << fw->getConsole();
  EXPECT_EQ(fw->get_Errorcode(), 0u);
  EXPECT_TRUE(consoleHas(*fw, "Warning: the controller in recovery mode gave no parameter-flash backup "
                              "(1915 Reading Parameters Error); programming goes on without one !!"))
      << fw->getConsole();
  EXPECT_EQ(fw->getLogContent(),
            "No PFlash Backup In Recovery Mode (1915 Reading Parameters Error).\r\n"
            "PFlash Erased, Not Restored.\r\n");
  EXPECT_FALSE(consoleHas(*fw, "Restoring")) << "no backup, nothing to restore";
  EXPECT_EQ(device.firmwareId(), 0x13302178u) << "back with its firmware";
}

}  // namespace
}  // namespace testprogram::testitem::firmwaretest
