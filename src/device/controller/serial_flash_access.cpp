/*
 * Reads and writes controller registers through feature requests and builds flash access on top of
 * them. EP0_Get_Reg and EP0_Set_Reg carry the register traffic; the helpers above them change
 * single bits, poll the SPI status and send one-byte instructions. UnlockFlash sets the access
 * bits before a range is read with EP0_SF_PageRead, and LockFlash clears them afterwards. No state
 * is kept here between calls, so that order is up to the caller.
 */
#include "device/controller/serial_flash_access.h"

#include <algorithm>
#include <vector>

#include "device/controller/controller_protocol.h"
#include "device/controller/wire.h"
#include "platform/clock.h"

namespace lv_device::sflash {

namespace {

constexpr std::uint8_t kReadRegisters = 0x62;
constexpr std::uint8_t kReadFlash = 0x63;
constexpr std::uint8_t kWriteRegisters = 0x82;
constexpr std::uint8_t kVendorCommand = 0x84;
constexpr std::size_t kChunk = 56;
constexpr std::size_t kPage = 256;
constexpr int kStatusTries = 3;
constexpr int kChunkRetries = 10;

// Register ranges are inclusive, so reg to reg + 3 covers the four bytes of one little-endian
// word.
bool readWord(UsbHid::usbHidCommunication& hid, std::uint32_t reg, std::uint32_t& value) {
  std::array<std::uint8_t, 4> b{};
  if (!EP0_Get_Reg(hid, reg, reg + 3, b)) return false;
  value = wire::u32le(b, 0);
  return true;
}

bool writeWord(UsbHid::usbHidCommunication& hid, std::uint32_t reg, std::uint32_t value) {
  std::array<std::uint8_t, 4> b{};
  wire::put32le(b, 0, value);
  return EP0_Set_Reg(hid, reg, reg + 3, b);
}

// Reads the word first so that its other bits survive; if the read fails, nothing is written.
bool changeBits(UsbHid::usbHidCommunication& hid, std::uint32_t reg, std::uint32_t bits, bool set) {
  std::uint32_t v = 0;
  if (!readWord(hid, reg, v)) return false;
  return writeWord(hid, reg, set ? (v | bits) : (v & ~bits));
}

// A failed read uses up a try but never counts as a match, even when the bit is wanted clear and v
// is still 0. There is no pause between tries.
bool waitStatus(UsbHid::usbHidCommunication& hid, std::uint32_t bit, bool wanted) {
  for (int i = 0; i < kStatusTries; ++i) {
    std::uint32_t v = 0;
    if (readWord(hid, kRegSpiStatus, v) && ((v & bit) != 0) == wanted) return true;
  }
  return false;
}

// The order matters: wait for room, place the byte, set the run bit to start the transfer, and
// clear that bit only once the busy bit has dropped.
bool instruction(UsbHid::usbHidCommunication& hid, std::uint8_t code) {
  if (!waitStatus(hid, kSpiRoom, true)) return false;
  platform::clock().sleepMs(10);
  const std::array<std::uint8_t, 1> byte{code};
  if (!EP0_Set_Reg(hid, kRegSpiTransmit, kRegSpiTransmit, byte)) return false;
  if (!changeBits(hid, kRegSpiControl, kSpiRun, true)) return false;
  if (!waitStatus(hid, kSpiBusy, false)) return false;
  return changeBits(hid, kRegSpiControl, kSpiRun, false);
}

bool vendorCode(UsbHid::usbHidCommunication& hid, std::span<const std::uint8_t, 3> code) {
  return hid.send_feature_RQ(kVendorCommand, code, static_cast<std::uint16_t>(code.size()));
}

}  // namespace

bool EP0_Get_Reg(UsbHid::usbHidCommunication& hid, std::uint32_t first, std::uint32_t last,
                 std::span<std::uint8_t> out) {
  if (last < first) return false;
  const std::size_t n = last - first + 1;
  if (n > kChunk || out.size() < n) return false;
  // The buffer carries the address out and the data back, so it needs four bytes even when a
  // single register byte is read.
  std::vector<std::uint8_t> b(std::max<std::size_t>(n, 4), 0);
  wire::put32le(b, 0, first);
  if (!hid.receive_feature_RQ(kReadRegisters, b, static_cast<std::uint16_t>(n))) return false;
  std::copy_n(b.begin(), n, out.begin());
  return true;
}

bool EP0_Set_Reg(UsbHid::usbHidCommunication& hid, std::uint32_t first, std::uint32_t last,
                 std::span<const std::uint8_t> data) {
  if (last < first) return false;
  const std::size_t n = last - first + 1;
  if (n > kChunk || data.size() < n) return false;
  std::vector<std::uint8_t> b(4 + n, 0);
  wire::put32le(b, 0, first);
  std::copy_n(data.begin(), n, b.begin() + 4);
  // The length passed is that of the data alone, without the four address bytes in front of it.
  return hid.send_feature_RQ(kWriteRegisters, b, static_cast<std::uint16_t>(n));
}

int UnlockFlash(UsbHid::usbHidCommunication& hid) {
  if (!changeBits(hid, kRegFlashAccess, kFlashAccessBits, true)) return 6;
  return vendorCode(hid, protocol::kFlashUnlockCode) ? 0 : 6;
}

// Each step runs only if those before it succeeded, so the access bits are cleared last, after the
// lock code has had 100 ms and writing is disabled again.
int LockFlash(UsbHid::usbHidCommunication& hid) {
  bool ok = instruction(hid, kInstrWriteEnable);
  ok = ok && vendorCode(hid, protocol::kFlashLockCode);
  if (ok) platform::clock().sleepMs(100);
  ok = ok && instruction(hid, kInstrWriteDisable);
  ok = ok && changeBits(hid, kRegFlashAccess, kFlashAccessBits, false);
  return ok ? 0 : 6;
}

bool EP0_SF_PageRead(UsbHid::usbHidCommunication& hid, std::uint32_t first, std::uint32_t last,
                     std::span<std::uint8_t> out) {
  if (last < first) return false;
  const std::size_t total = static_cast<std::size_t>(last - first) + 1;
  if (out.size() < total) return false;
  std::vector<std::uint8_t> all(total, 0);
  std::size_t done = 0;
  while (done < total) {
    // Pages are counted from `first`. A range of 300 bytes is read as four chunks of 56, one of 32
    // that ends the page, and one of 44.
    const std::size_t inPage = kPage - (done % kPage);
    const std::size_t n = std::min({kChunk, inPage, total - done});
    std::vector<std::uint8_t> b(std::max<std::size_t>(n, 4), 0);
    bool ok = false;
    for (int attempt = 0; attempt <= kChunkRetries && !ok; ++attempt) {
      if (attempt > 0) platform::clock().sleepMs(10);
      // The address has to be put in again for each try, because the previous request used the
      // same buffer for its reply. A chunk gets up to 11 tries.
      std::fill(b.begin(), b.end(), std::uint8_t{0});
      wire::put32le(b, 0, static_cast<std::uint32_t>(first + done));
      ok = hid.receive_feature_RQ(kReadFlash, b, static_cast<std::uint16_t>(n));
    }
    if (!ok) return false;
    std::copy_n(b.begin(), n, all.begin() + static_cast<std::ptrdiff_t>(done));
    done += n;
  }
  std::copy(all.begin(), all.end(), out.begin());
  return true;
}

}  // namespace lv_device::sflash
