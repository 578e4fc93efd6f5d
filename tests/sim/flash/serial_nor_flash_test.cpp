/*
 * Tests the simulated serial flash at three levels: raw SPI commands, direct program and erase
 * calls, and transfers driven through the register window. The command tests shift bytes in and
 * then deselect the chip, as a real SPI master would. The last test checks whether a firmware
 * image stored in the flash is recognised as valid.
 */
#include <gtest/gtest.h>

#include <vector>

#include "device/flash/flash_map.h"
#include "device/flash/spi_registers.h"
#include "sim/flash_module.h"
#include "sim/registers.h"
#include "sim/serial_flash.h"

namespace sim {
namespace {

namespace spi = flash::spi;
using Bytes = std::vector<std::uint8_t>;

void command(SerialNorFlash& f, Bytes bytes) {
  f.shift(bytes);
  f.deselect();
}

// SPI sends and receives at once: the byte that arrives with the opcode means nothing, and the
// status arrives while the dummy byte is shifted out.
std::uint8_t statusOf(SerialNorFlash& f) {
  const auto miso = f.shift(Bytes{spi::kReadStatus, spi::kDummy});
  f.deselect();
  return miso[1];
}

TEST(SerialNorFlash, EraseNeedsWriteEnableAndNoProtection) {
  SerialNorFlash f;
  f.setBusyReads(0);
  // Zeros make an erase visible, since erased flash reads 0xFF.
  f.load(0x2000, Bytes(16, 0x00));
  command(f, {spi::kSectorErase, 0x00, 0x20, 0x00});
  EXPECT_EQ(f.bytes()[0x2000], 0x00) << "no write enable";
  command(f, {spi::kWriteEnable});
  EXPECT_TRUE(f.writeEnabled());
  command(f, {spi::kWriteStatus, spi::kProtectOn});
  EXPECT_TRUE(f.protectedChip());
  // The status write used up the earlier write enable, so another is sent. Without it the erase
  // would fail for that reason and not because of the protection.
  command(f, {spi::kWriteEnable});
  command(f, {spi::kSectorErase, 0x00, 0x20, 0x00});
  EXPECT_EQ(f.bytes()[0x2000], 0x00) << "protected";
  command(f, {spi::kWriteEnable});
  command(f, {spi::kWriteStatus, 0x00});
  command(f, {spi::kWriteEnable});
  // The address is 0x002010, inside the sector, yet the byte at 0x2000 is erased: the address is
  // rounded down to the start of its sector.
  command(f, {spi::kSectorErase, 0x00, 0x20, 0x10});
  EXPECT_EQ(f.bytes()[0x2000], 0xFF);
  EXPECT_FALSE(f.writeEnabled()) << "the latch clears after an erase";
}

TEST(SerialNorFlash, ProgramOnlyClearsBitsAndBusyCounts) {
  SerialNorFlash f;
  f.setBusyReads(2);
  ASSERT_TRUE(f.program(0x100, Bytes{0xF0, 0x0F}));
  // Programming can only turn ones into zeros: 0xF0 & 0x3C = 0x30, and 0x0F & 0xFF stays 0x0F. The
  // busy count starts again with this call and does not add up, so two busy reads follow, not
  // four.
  ASSERT_TRUE(f.program(0x100, Bytes{0x3C, 0xFF}));
  EXPECT_EQ(f.bytes()[0x100], 0x30);
  EXPECT_EQ(f.bytes()[0x101], 0x0F);
  EXPECT_TRUE(statusOf(f) & spi::kStatusBusy);
  EXPECT_TRUE(statusOf(f) & spi::kStatusBusy);
  EXPECT_FALSE(statusOf(f) & spi::kStatusBusy);
  f.setBusyForever(true);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(statusOf(f) & spi::kStatusBusy);
  // Two bytes from the last address would run past the end of the flash.
  EXPECT_FALSE(f.program(flash::layout::kSerialFlashBytes - 1, Bytes{1, 2}));
}

TEST(SerialNorFlash, ControllerEraseUnits) {
  SerialNorFlash f;
  f.load(0x10000, Bytes(0x10000, 0));
  // 0x10FFF is the last byte of the 4 KB sector at 0x10000, so 0x11000 must stay as it was. The
  // block erase below covers 64 KB, up to 0x1FFFF.
  ASSERT_TRUE(f.eraseSector(0x10FFF));
  EXPECT_EQ(f.bytes()[0x10000], 0xFF);
  EXPECT_EQ(f.bytes()[0x11000], 0x00);
  ASSERT_TRUE(f.eraseBlock(0x12345));
  EXPECT_EQ(f.bytes()[0x1FFFF], 0xFF);
}

TEST(SimRegisters, SpiTransferRunsOnlyWithFlashAccess) {
  SerialNorFlash f;
  RegisterWindow r(f);
  const auto word = [](std::uint32_t v) {
    return Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
                 static_cast<std::uint8_t>(v >> 24)};
  };
  r.write(spi::kRegSpiTransmit, Bytes{spi::kReadStatus});
  r.write(spi::kRegSpiTransmit, Bytes{spi::kDummy});
  r.write(spi::kRegSpiControl, word(spi::kSpiRun));
  EXPECT_EQ(r.read(spi::kRegSpiStatus, 4)[0] & spi::kSpiReceived, 0) << "not connected";
  r.write(spi::kRegSpiControl, word(0));
  r.write(spi::kRegFlashAccess, word(spi::kFlashAccessBits));
  r.write(spi::kRegSpiTransmit, Bytes{spi::kReadStatus});
  r.write(spi::kRegSpiTransmit, Bytes{spi::kDummy});
  r.write(spi::kRegSpiControl, word(spi::kSpiRun));
  EXPECT_TRUE(r.spiRunning());
  EXPECT_NE(r.read(spi::kRegSpiStatus, 4)[0] & spi::kSpiReceived, 0);
  // Discards the byte received along with the opcode, so the next read gives the status.
  r.read(spi::kRegSpiReceive, 1);
  EXPECT_EQ(r.read(spi::kRegSpiReceive, 1)[0], f.status());
  // Plain memory elsewhere.
  r.write(0x20000000, Bytes{1, 2, 3, 4, 5});
  EXPECT_EQ(r.read(0x20000001, 3), (Bytes{2, 3, 4}));
}

TEST(SimFirmwareBlock, ValidOnlyWithMatchingHeaderAndChecksum) {
  SerialNorFlash f;
  EXPECT_FALSE(firmwareBlockValid(f));
  auto image = demoFirmware(0x1000, 7);
  f.load(flash::layout::kFirmwareBlockStart, image);
  EXPECT_TRUE(firmwareBlockValid(f));
  // A single flipped bit is enough to make the block invalid.
  image[100] ^= 1;
  f.load(flash::layout::kFirmwareBlockStart, image);
  EXPECT_FALSE(firmwareBlockValid(f));
}

}  // namespace
}  // namespace sim
