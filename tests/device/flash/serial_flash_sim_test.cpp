#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "device/flash/checksums.h"
#include "device/flash/flash_map.h"
#include "device/flash/image_layout.h"
#include "device/flash/spi_link.h"
#include "device/flash/spi_registers.h"
#include "device/hid/hid_protocol.h"
#include "device/hid/wire_bytes.h"
#include "device/controller/controller_protocol.h"
#include "support/temp_dir.h"
#include "tests/device/flash/flash_sim_fixture.h"

namespace flash {
namespace {

using testing::FlashSim;
using Bytes = std::vector<std::uint8_t>;
namespace proto = UsbHid::protocol;

// The shifted index breaks the 256-byte period that i * 31 has by itself, so neighbouring pages
// differ and data written to the wrong page changes the contents. With seed 3, byte 0 is 3 and
// byte 256 is 3 ^ 2 = 1.
Bytes raw(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 31 + seed) ^ (i >> 7));
  return b;
}

// Loads a type S image built from `rawBytes` raw bytes into the programmer.
void loadImage(FlashSim& s, const TempDir& dir, std::size_t rawBytes, std::uint8_t seed = 3) {
  const Bytes r = raw(rawBytes, seed);
  // The seed is part of the name because loading creates a checksum file next to the raw file.
  // Other contents under the same name would be refused as a mismatch.
  const auto path = dir.write("fw" + std::to_string(seed) + ".bin", std::string(r.begin(), r.end()));
  ASSERT_EQ(s.programmer().OpenFlashFile_BK2047(path), code::kDone);
}

// Where most programming tests start: an image loaded and flash access open.
void loadAndUnlock(FlashSim& s, const TempDir& dir, std::size_t rawBytes) {
  // A failed ASSERT in a helper returns from that helper alone. The wrapper makes this function
  // stop too, and callers wrap loadAndUnlock for the same reason.
  ASSERT_NO_FATAL_FAILURE(loadImage(s, dir, rawBytes));
  ASSERT_EQ(s.programmer().UnlockFlash(s.touch()), code::kDone);
}

// Changes the simulated serial flash chip under its lock.
template <typename Change>
void onNor(FlashSim& s, Change&& change) {
  // The lock is held while the change runs, so the callable must not use helpers such as
  // flashBytes or flashClosed, which take the same mutex.
  std::lock_guard lock(s.side->mutex);
  change(s.side->nor);
}

bool allErased(const Bytes& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](auto b) { return b == 0xFF; });
}

// The first `n` bytes of a logged report.
Bytes head(const sim::Controller::LoggedReport& report, std::size_t n) {
  return Bytes(report.bytes.begin(), report.bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

// Returns a copy made under the lock, so the result can be compared after the chip has changed
// again. The range must lie inside the chip, as nothing here checks it.
Bytes flashBytes(const FlashSim& s, std::uint32_t at, std::size_t n) {
  std::lock_guard lock(s.side->mutex);
  const auto all = s.side->nor.bytes();
  return Bytes(all.begin() + at, all.begin() + at + static_cast<std::ptrdiff_t>(n));
}

std::vector<std::pair<std::uint8_t, std::uint32_t>> vendorCommands(FlashSim& s, std::uint8_t opA, std::uint8_t opB) {
  std::vector<std::pair<std::uint8_t, std::uint32_t>> out;
  for (const auto& r : s.sim_.core->log()) {
    if (r.kind != sim::Controller::LoggedReport::Kind::SetFeature || r.bytes.size() < 7) continue;
    if (r.bytes[0] != proto::kWriteChunkReportId || r.bytes[1] != 0x84) continue;
    if (r.bytes[2] != opA && r.bytes[2] != opB) continue;
    out.emplace_back(r.bytes[2], UsbHid::wire::get32(r.bytes, 3).value());
  }
  return out;
}

TEST(SerialFlashSim, ProgramReadBackAndChecksumsMatch) {
  FlashSim s;
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(loadAndUnlock(s, dir, 0x20000));
  Flash& f = s.programmer();
  ASSERT_TRUE(f.SF_Erase_Chip_Fast(s.touch(), region::kLoadedImage, true));
  ASSERT_TRUE(f.SF_Program_Chip(s.touch(), region::kLoadedImage, true));
  std::uint16_t back = 0;
  ASSERT_TRUE(f.SF_Checksum_Chip(s.touch(), region::kLoadedImage, back));
  // The expected value was computed from the image when it was loaded, the other from what the
  // chip returned, so equality covers the whole round trip.
  EXPECT_EQ(back, f.m_Sections[0].ChecksumFromFile);
  EXPECT_EQ(f.m_Sections[0].ChecksumFromDevice, back);
  EXPECT_EQ(f.LockFlash(s.touch()), code::kDone);
  EXPECT_TRUE(s.flashClosed());
  EXPECT_TRUE(s.spiStopped());
  EXPECT_EQ(flashBytes(s, layout::kFirmwareBlockStart, f.firmwareSize), Bytes(f.image().begin(), f.image().end()));
  EXPECT_TRUE(sim::firmwareBlockValid(s.side->nor));
  std::lock_guard lock(s.side->mutex);
  EXPECT_TRUE(s.side->nor.protectedChip()) << "protection asked for afterwards";
}

TEST(SerialFlashSim, FastEraseSendsTheControllerCommands) {
  FlashSim s;
  TempDir dir;
  // These 147396 raw bytes pad to 5265 blocks of 28, and the header brings the image to 0x23FFC
  // bytes. It reaches into the last of the 36 sectors while still fitting the firmware block.
  loadImage(s, dir, 0x24000 - 32 - 28);
  Flash& f = s.programmer();
  ASSERT_LE(f.firmwareSize, 0x24000U);
  ASSERT_GT(f.firmwareSize, 0x23000U);
  ASSERT_EQ(f.UnlockFlash(s.touch()), code::kDone);
  // Cleared after the unlock so that the log holds the erase alone.
  s.sim_.core->clearLog();
  ASSERT_TRUE(f.SF_Erase_Chip_Fast(s.touch(), region::kLoadedImage, true));
  const auto cmds = vendorCommands(s, spi::kEraseSector, spi::kEraseBlock);
  // Fifteen sectors lead up to 0x10000, then comes one 64 KiB block, then five sectors. Index 14
  // is thus the last sector before the block and index 20 the last of the run.
  ASSERT_EQ(cmds.size(), 21U);
  EXPECT_EQ(cmds[14], std::make_pair(spi::kEraseSector, 0xF000U));
  EXPECT_EQ(cmds[15], std::make_pair(spi::kEraseBlock, 0x10000U));
  EXPECT_EQ(cmds[20], std::make_pair(spi::kEraseSector, 0x24000U));
  const Bytes erased = flashBytes(s, layout::kFirmwareBlockStart, layout::kFirmwareBlockBytes);
  EXPECT_TRUE(allErased(erased));
  // The recovery image is untouched.
  EXPECT_NE(flashBytes(s, layout::kRecoveryImageStart, 4), Bytes(4, 0xFF));
  f.LockFlash(s.touch());
}

TEST(SerialFlashSim, EraseWithInstructionsAndBusyCounts) {
  FlashSim s;
  TempDir dir;
  // 0x2000 raw bytes make an image of 0x202C, which needs three sectors. The checks below expect
  // 0x3000 bytes erased and the bytes right after them untouched.
  loadImage(s, dir, 0x2000);
  Flash& f = s.programmer();
  onNor(s, [](auto& nor) { nor.setBusyReads(3); });
  ASSERT_EQ(f.UnlockFlash(s.touch()), code::kDone);
  ASSERT_TRUE(f.SF_Erase_Chip(s.touch(), region::kLoadedImage, true));
  const Bytes erased = flashBytes(s, layout::kFirmwareBlockStart, 0x3000);
  EXPECT_TRUE(allErased(erased));
  EXPECT_NE(flashBytes(s, layout::kFirmwareBlockStart + 0x3000, 16), Bytes(16, 0xFF));
  EXPECT_TRUE(s.spiStopped());
  f.LockFlash(s.touch());
  EXPECT_TRUE(s.flashClosed());
}

TEST(SerialFlashSim, ACorruptedPageWriteIsCaughtByTheReadBack) {
  FlashSim s;
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(loadAndUnlock(s, dir, 0x8000));
  Flash& f = s.programmer();
  ASSERT_TRUE(f.SF_Erase_Chip_Fast(s.touch(), region::kLoadedImage, true));
  // Armed between erase and programming so that the fault lands in a page write. Programming still
  // returns true, as it doesn't compare what was stored.
  onNor(s, [](auto& nor) { nor.corruptNextProgram(); });
  ASSERT_TRUE(f.SF_Program_Chip(s.touch(), region::kLoadedImage, true));
  std::uint16_t back = 0;
  // True means that the read worked, not that the checksum is right. The caller has to compare the
  // value with ChecksumFromFile.
  ASSERT_TRUE(f.SF_Checksum_Chip(s.touch(), region::kLoadedImage, back));
  EXPECT_NE(back, f.m_Sections[0].ChecksumFromFile);
  f.LockFlash(s.touch());
}

TEST(SerialFlashSim, ProgrammingOverUnerasedFlashOnlyClearsBits) {
  FlashSim s;
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(loadAndUnlock(s, dir, 0x4000));
  Flash& f = s.programmer();
  // Programming NOR flash can turn a 1 into a 0 but not back, so new data is ANDed with the old:
  // 0xF0 over 0x0F leaves 0x00. The calls succeed all the same, and the checksum alone reveals it.
  ASSERT_TRUE(f.SF_Program_Chip(s.touch(), region::kLoadedImage, true));  // no erase first
  std::uint16_t back = 0;
  ASSERT_TRUE(f.SF_Checksum_Chip(s.touch(), region::kLoadedImage, back));
  EXPECT_NE(back, f.m_Sections[0].ChecksumFromFile);
  f.LockFlash(s.touch());
}

TEST(SerialFlashSim, RecoveryImageChecksum) {
  FlashSim s;
  Flash& f = s.programmer();
  ASSERT_EQ(f.UnlockFlash(s.touch()), code::kDone);
  std::uint32_t computed = 0, stored = 0;
  ASSERT_TRUE(f.SF_RecoveryFirmware_Checksum(s.touch(), 0, computed, stored));
  EXPECT_EQ(computed, stored);
  const Bytes header = flashBytes(s, layout::kRecoveryImageStart, 32);
  EXPECT_EQ(stored, readImageHeader(header)->checksum);

  // A block count claiming more than the limit is refused before the firmware is read.
  Bytes bad = header;
  ASSERT_TRUE(UsbHid::wire::put32(bad, 4, 0x10000));
  onNor(s, [&bad](auto& nor) { nor.load(layout::kRecoveryImageStart, bad); });
  s.sim_.core->clearLog();
  EXPECT_FALSE(f.SF_RecoveryFirmware_Checksum(s.touch(), 0, computed, stored));
  EXPECT_EQ(s.sim_.core->log().size(), 2U) << "only the header read";
  f.LockFlash(s.touch());
}

TEST(SerialFlashSim, RegisterWindowLimit) {
  FlashSim s;
  Bytes buffer(64);
  s.sim_.core->clearLog();
  // The end address is inclusive, so this asks for 57 bytes, one over the limit, while + 55 asks
  // for 56. The buffer holds 64, so its size is not the reason for the refusal.
  EXPECT_FALSE(s.programmer().EP0_Get_Reg(s.touch(), 0x20000000, 0x20000000 + 56, buffer));
  EXPECT_TRUE(s.sim_.core->log().empty());
  EXPECT_TRUE(s.programmer().EP0_Get_Reg(s.touch(), 0x20000000, 0x20000000 + 55, buffer));
}

TEST(SerialFlashSim, UnlockAndLockLeaveTheFlashClosedOnEveryPath) {
  // A refused register read: the unlock code is never sent.
  {
    FlashSim s;
    // Reports are counted from 1, so this refuses the first one of the unlock, which belongs to
    // the register read.
    s.sim_.core->refuseReportAt(1);
    s.sim_.core->clearLog();
    EXPECT_EQ(s.programmer().UnlockFlash(s.touch()), code::kRefused);
    for (const auto& r : s.sim_.core->log()) {
      EXPECT_FALSE(r.bytes.size() > 2 && r.bytes[1] == 0x84) << "no unlock code";
    }
    EXPECT_TRUE(s.flashClosed());
  }
  // The unlock code refused: flash access is taken back.
  {
    FlashSim s;
    // The handler is registered for the first byte of the unlock code and answers false, meaning
    // refused. By then the register write has already granted access, so the failing unlock has to
    // undo it.
    s.sim_.core->addVendorCommandHandler(lv_device::protocol::kFlashUnlockCode[0],
                                         [](std::span<const std::uint8_t>) { return false; });
    EXPECT_EQ(s.programmer().UnlockFlash(s.touch()), code::kRefused);
    EXPECT_TRUE(s.flashClosed());
    EXPECT_TRUE(s.spiStopped());
  }
  // Every single report of a lock refused in turn: the lock still closes what it can
  // and says so; a second lock then closes it.
  for (std::uint32_t nth = 1; nth <= 30; ++nth) {
    FlashSim s;
    ASSERT_EQ(s.programmer().UnlockFlash(s.touch()), code::kDone);
    s.sim_.core->refuseReportAt(nth);
    const auto first = s.programmer().LockFlash(s.touch());
    EXPECT_TRUE(s.spiStopped()) << nth;
    // kDone here must mean closed. Otherwise the refusal has been used up, and the second lock
    // meets no obstacle.
    if (first == code::kDone) {
      EXPECT_TRUE(s.flashClosed()) << nth;
      continue;
    }
    EXPECT_EQ(s.programmer().LockFlash(s.touch()), code::kDone) << nth;
    EXPECT_TRUE(s.flashClosed()) << nth;
  }
}

TEST(SerialFlashSim, FailuresStopTheTransferAndRestoreProtection) {
  // Each report of a program run refused in turn (sampled): the program fails or
  // succeeds, the SPI transfer is never left running.
  for (std::uint32_t nth = 1; nth < 200; nth += 7) {
    FlashSim s;
    TempDir dir;
    // An unerased chip is enough, since this test looks at how a transfer ends and not at what was
    // written.
    loadImage(s, dir, 0x400);
    ASSERT_EQ(s.programmer().UnlockFlash(s.touch()), code::kDone);
    s.sim_.core->refuseReportAt(nth);
    const bool ok = s.programmer().SF_Program_Chip(s.touch(), region::kLoadedImage, true);
    (void)ok;
    EXPECT_TRUE(s.spiStopped()) << nth;
    {
      std::lock_guard lock(s.side->mutex);
      // A successful run must have put protection back. A failed one may leave the chip
      // unprotected, because the refused report can be the one that restores it. The block ends
      // the lock before flashClosed takes the same mutex.
      EXPECT_TRUE(s.side->nor.protectedChip() || !ok) << nth;
    }
    s.programmer().LockFlash(s.touch());
    EXPECT_TRUE(s.flashClosed()) << nth;
  }
}

TEST(SerialFlashSim, BusyForeverAndFailedStatusReadsFail) {
  FlashSim s;
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(loadAndUnlock(s, dir, 0x1000));
  Flash& f = s.programmer();
  // The chip now stays busy, so both operations have to give up by themselves. The 60 seconds are
  // virtual time and cover the erase and the programming attempt together.
  onNor(s, [](auto& nor) { nor.setBusyForever(true); });
  const auto before = s.clock.now();
  EXPECT_FALSE(f.SF_Erase_Chip(s.touch(), region::kLoadedImage, true));
  EXPECT_FALSE(f.SF_Program_Chip(s.touch(), region::kLoadedImage, true));
  EXPECT_LT(s.clock.now() - before, std::chrono::seconds(60)) << "bounded";
  EXPECT_TRUE(s.spiStopped());
  // Busy is switched off again so that the next failure can come from the closed flash alone.
  onNor(s, [](auto& nor) { nor.setBusyForever(false); });
  // Without flash access the status cannot be read: that is a failure, not "idle".
  ASSERT_EQ(f.LockFlash(s.touch()), code::kDone);
  EXPECT_FALSE(f.SF_Program_Chip(s.touch(), region::kLoadedImage, true));
  EXPECT_TRUE(s.spiStopped());
}

TEST(SerialFlashSim, RefusedEraseAndOversizedImages) {
  FlashSim s;
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(loadAndUnlock(s, dir, 0x1000));
  Flash& f = s.programmer();
  {
    std::lock_guard lock(s.side->mutex);
    s.side->refuseErase = true;
  }
  EXPECT_FALSE(f.SF_Erase_Chip_Fast(s.touch(), region::kLoadedImage, true));
  // A BIN image larger than the firmware block is never erased or written.
  const Bytes big = raw(0x30000, 9);
  const auto path = dir.write("big.bin", std::string(big.begin(), big.end()));
  // The plain loader accepts this file, as 0x30000 bytes is within its own limit though above the
  // 0x24000 of the firmware block. The check therefore falls to the erase and program calls, and
  // the empty log shows that they refuse before sending a report. refuseErase, still set, plays no
  // part in that.
  ASSERT_EQ(f.OpenFlashFile(path), code::kDone);
  s.sim_.core->clearLog();
  EXPECT_FALSE(f.SF_Erase_Chip_Fast(s.touch(), region::kLoadedImage, true));
  EXPECT_FALSE(f.SF_Erase_Chip(s.touch(), region::kLoadedImage, true));
  EXPECT_FALSE(f.SF_Program_Chip(s.touch(), region::kLoadedImage, true));
  EXPECT_TRUE(s.sim_.core->log().empty());
  f.LockFlash(s.touch());
}

TEST(SerialFlashSim, ResetComesBackInRecoveryWhenTheFirmwareBlockIsBad) {
  for (const bool eraseFirst : {false, true}) {
    FlashSim s;
    TempDir dir;
    // Loading fills the programmer's memory and leaves the chip alone. Without the erase, the
    // controller therefore restarts from the firmware it already had.
    loadImage(s, dir, 0x2000);
    Flash& f = s.programmer();
    if (eraseFirst) {
      ASSERT_EQ(f.UnlockFlash(s.touch()), code::kDone);
      ASSERT_TRUE(f.SF_Erase_Chip_Fast(s.touch(), region::kFirstSector, true));
      ASSERT_EQ(f.LockFlash(s.touch()), code::kDone);
    }
    ASSERT_TRUE(f.EP0_HW_Reset(s.touch()));
    // After 100 ms the controller has left the bus but is not yet back, and two more seconds bring
    // it back.
    s.clock.advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(s.sim_.core->present());
    s.clock.advance(std::chrono::seconds(2));
    EXPECT_TRUE(s.sim_.core->present());
    const auto usb = s.sim_.core->profile();
    EXPECT_EQ(usb.vendorId, eraseFirst ? 0xFFFFU : sim::kDemoVendorId);
    EXPECT_EQ(usb.productId, eraseFirst ? 0x0001U : sim::kDemoProductId);
    std::lock_guard lock(s.sim_.state->mutex);
    EXPECT_EQ(s.sim_.state->identity.firmwareId, eraseFirst ? 0U : 0x13302178U);
  }
}

// The station finds the restarted controller only under the boot loader's ids
// and serves it in recovery mode.
TEST(SerialFlashSim, ControllerInRecoveryIsFoundAndServedAsBootLoader) {
  FlashSim s;
  Flash& f = s.programmer();
  ASSERT_EQ(f.UnlockFlash(s.touch()), code::kDone);
  ASSERT_TRUE(f.SF_Erase_Chip_Fast(s.touch(), region::kFirstSector, true));
  ASSERT_EQ(f.LockFlash(s.touch()), code::kDone);
  ASSERT_TRUE(f.EP0_HW_Reset(s.touch()));
  s.clock.advance(std::chrono::seconds(2));
  ASSERT_TRUE(s.sim_.core->present());

  // A second device object starts without anything learned from the first. It must be given the
  // boot loader's ids before it can attach.
  lv_device::LumivaneDevice again;
  again.m_HidTouch->findDevice(sim::kDemoVendorId, sim::kDemoProductId);
  EXPECT_FALSE(again.m_HidTouch->isDeviceAttached()) << "not under the firmware's ids";
  again.m_Parameters.setMyUsbVid(0xFFFF);
  again.m_Parameters.setMyUsbPid(0x0001);
  again.m_HidTouch->findDevice(0xFFFF, 0x0001);
  ASSERT_TRUE(again.m_HidTouch->isDeviceAttached());
  again.readDeviceID();
  EXPECT_EQ(again.firmwareId(), 0U);
  // The firmware id read from the device is 0. This call recognises the boot loader and replaces
  // it with the recovery id, so it has to follow readDeviceID.
  EXPECT_EQ(again.Vnd_Check_HashCode(), 1);
  EXPECT_EQ(again.firmwareId(), lv_device::protocol::kRecoveryFirmwareId);
  EXPECT_TRUE(again.IsISPMode());
  EXPECT_EQ(again.fwIdString(), "I1.3.30 (r4094)");
}

TEST(ParameterFlashSim, OperationsAndRefusal) {
  FlashSim s;
  struct Case { std::int32_t op; std::uint8_t code; };
  // Operation 7 is not one of the three known ones and is sent with the load code, 0x88.
  for (const Case c : {Case{pflash::kLoad, 0x88}, Case{pflash::kWrite, 0x89}, Case{pflash::kErase, 0x85}, Case{7, 0x88}}) {
    s.sim_.core->clearLog();
    const auto before = s.clock.now();
    EXPECT_EQ(s.device.PFlashOperation(c.op), code::kDone);
    EXPECT_EQ(s.clock.now() - before, std::chrono::milliseconds(500));
    const auto log = s.sim_.core->log();
    ASSERT_EQ(log.size(), 1U);
    EXPECT_EQ(head(log[0], 10),
              (Bytes{8, 0x84, c.code, 0, 0, 0, 0, 0, 0, 0}));
  }
  s.store->refuseErase = true;
  const auto before = s.clock.now();
  EXPECT_EQ(s.device.PFlashOperation(pflash::kErase), code::kRefused);
  // The 500 ms wait takes place even when the operation is refused.
  EXPECT_EQ(s.clock.now() - before, std::chrono::milliseconds(500));
  s.sim_.core->clearLog();
  // Type T is turned down before a report is sent, hence the empty log.
  EXPECT_EQ(s.programmer().PFlashOperation(pflash::kErase, nullptr, &s.touch(), "T"), code::kUnsupportedType);
  EXPECT_TRUE(s.sim_.core->log().empty());
}

TEST(SerialFlashSim, IdentificationReadsThePlatformFromTheBootArea) {
  FlashSim s;
  std::array<std::uint8_t, 8> buffer{};
  ASSERT_TRUE(s.device.GetPlatformIDFromFlash(buffer));
  EXPECT_EQ(UsbHid::wire::get16(buffer, 0), s.sim_.state->identity.platformInFlash);
  EXPECT_TRUE(s.flashClosed());
  std::array<std::uint8_t, 4> marker{};
  // GetPlatformIDFromFlash closed the flash again after its own read, so reading the marker needs
  // a new unlock.
  ASSERT_EQ(s.programmer().UnlockFlash(s.touch()), code::kDone);
  ASSERT_TRUE(s.programmer().EP0_SF_PageRead(s.touch(), 0, 3, marker));
  EXPECT_EQ(marker, layout::kBootMarker);
  EXPECT_EQ(s.programmer().LockFlash(s.touch()), code::kDone);
}

// The reports as they must leave the station, written out by hand.
TEST(SerialFlashSim, ReportBytesOfUnlockEraseAndPageWrite) {
  FlashSim s;
  s.sim_.core->clearLog();
  ASSERT_EQ(s.programmer().UnlockFlash(s.touch()), code::kDone);
  auto log = s.sim_.core->log();
  ASSERT_EQ(log.size(), 4U);  // request and chunk of the register read, its write, the unlock code
  // Length 4 and address 0x9006800C, both little-endian. The write that follows repeats them and
  // adds the value 0x160; it comes after the read because the old register value is needed first.
  EXPECT_EQ(head(log[0], 8), (Bytes{6, 0x62, 4, 0, 0x0C, 0x80, 0x06, 0x90}));
  EXPECT_EQ(head(log[2], 12),
            (Bytes{8, 0x82, 4, 0, 0x0C, 0x80, 0x06, 0x90, 0x60, 0x01, 0, 0}));
  EXPECT_EQ(head(log[3], 7), (Bytes{8, 0x84, 0xE0, 0x4C, 0x55, 0, 0}));

  s.sim_.core->clearLog();
  ASSERT_TRUE(link::eraseCommand(s.touch(), spi::kEraseBlock, 0x10000));
  log = s.sim_.core->log();
  ASSERT_EQ(log.size(), 1U);
  // The erase address is little-endian too, unlike the high-byte-first form made by sectorAddress.
  EXPECT_EQ(head(log[0], 11), (Bytes{8, 0x84, 0x1B, 0, 0, 1, 0, 0, 0, 0, 0}));

  s.sim_.core->clearLog();
  const Bytes data{0xDE, 0xAD};
  ASSERT_TRUE(s.programmer().EP0_SF_PageWrite(s.touch(), 0x1234, 0x1235, data));
  log = s.sim_.core->log();
  ASSERT_EQ(log.size(), 1U);
  // Addresses 0x1234 to 0x1235 inclusive give length 2. Data starts at offset 8, and the byte
  // after it is zero.
  EXPECT_EQ(head(log[0], 11),
            (Bytes{8, 0x83, 2, 0, 0x34, 0x12, 0, 0, 0xDE, 0xAD, 0}));
  s.programmer().LockFlash(s.touch());
}

}  // namespace
}  // namespace flash
