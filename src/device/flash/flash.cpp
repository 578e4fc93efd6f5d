// Programming the serial flash of type S controllers through the register window.
#include <algorithm>
#include <array>
#include <vector>

#include "device/controller/controller_protocol.h"
#include "device/flash/checksums.h"
#include "device/flash/flash.h"
#include "device/flash/flash_map.h"
#include "device/flash/flash_plan.h"
#include "device/flash/spi_link.h"
#include "device/flash/spi_registers.h"
#include "device/hid/hid_protocol.h"
#include "device/hid/wire_bytes.h"
#include "platform/clock.h"

namespace flash {

namespace proto = UsbHid::protocol;
namespace wire = UsbHid::wire;
using Hid = UsbHid::usbHidCommunication;

namespace {

constexpr int kBusyBudget = 100;
constexpr std::int64_t kBusyPollMs = 100;
constexpr int kChunkRepeats = 10;
constexpr std::int64_t kChunkRepeatPauseMs = 10;
constexpr std::int64_t kLockPauseMs = 100;
constexpr int kStepsPerPause = 50;
constexpr std::int64_t kStepPauseMs = 10;

bool accessCode(Hid& hid, std::span<const std::uint8_t> code) {
  return hid.send_feature_RQ(proto::code(proto::TransportCode::VendorCommand), code,
                             static_cast<std::uint16_t>(code.size()));
}

// Paces long sequences: a short pause after every 50th step.
class Steps {
 public:
  void tick() {
    if (++count_ % kStepsPerPause == 0) platform::clock().sleepMs(kStepPauseMs);
  }

 private:
  int count_ = 0;
};

// Waits for the flash to go idle at the erase/program pace, counting steps.
bool waitIdlePaced(Hid& hid, int& budget, Steps& steps) {
  for (;;) {
    const auto b = link::busy(hid);
    steps.tick();
    if (!b) return false;
    if (!*b) return true;
    if (--budget < 0) return false;
    platform::clock().sleepMs(kBusyPollMs);
  }
}

// Ends a failed operation that had turned write protection off.
bool failProtected(Hid& hid) {
  link::setProtection(hid, true);
  return false;
}

}  // namespace

bool Flash::EP0_Get_Reg(Hid& hid, std::uint32_t first, std::uint32_t last, std::span<std::uint8_t> buffer) {
  return link::getRegisters(hid, first, last, buffer);
}

bool Flash::EP0_Set_Reg(Hid& hid, std::uint32_t first, std::uint32_t last,
                        std::span<const std::uint8_t> buffer) {
  return link::setRegisters(hid, first, last, buffer);
}

std::int32_t Flash::UnlockFlash(Hid& hid) {
  if (!link::changeBits(hid, spi::kRegFlashAccess, spi::kFlashAccessBits, true)) return code::kRefused;
  if (!accessCode(hid, lv_device::protocol::kFlashUnlockCode)) {
    // Flash access is not left half open.
    link::changeBits(hid, spi::kRegFlashAccess, spi::kFlashAccessBits, false);
    return code::kRefused;
  }
  return code::kDone;
}

std::int32_t Flash::LockFlash(Hid& hid) {
  // Every step is taken even after one failed, so that as much as possible is closed.
  bool ok = link::instruction(hid, spi::kWriteEnable);
  ok = accessCode(hid, lv_device::protocol::kFlashLockCode) && ok;
  platform::clock().sleepMs(kLockPauseMs);
  ok = link::instruction(hid, spi::kWriteDisable) && ok;
  ok = link::changeBits(hid, spi::kRegFlashAccess, spi::kFlashAccessBits, false) && ok;
  return ok ? code::kDone : code::kRefused;
}

bool Flash::EP0_SF_PageRead(Hid& hid, std::uint32_t first, std::uint32_t last, std::span<std::uint8_t> buffer) {
  if (last < first || buffer.size() < std::uint64_t{last} - first + 1) return false;
  std::vector<std::uint8_t> work(std::uint64_t{last} - first + 1);
  std::array<std::uint8_t, spi::kWindowBytes> chunk{};
  for (const Chunk& c : pageChunks(first, last)) {
    bool got = false;
    for (int attempt = 0; attempt <= kChunkRepeats && !got; ++attempt) {
      wire::put32<0>(chunk, c.address);
      got = hid.receive_feature_RQ(proto::code(proto::TransportCode::ReadFlash), chunk,
                                   static_cast<std::uint16_t>(c.bytes));
      if (!got && attempt > 0) platform::clock().sleepMs(kChunkRepeatPauseMs);
    }
    if (!got) return false;
    std::copy_n(chunk.begin(), c.bytes, work.begin() + (c.address - first));
  }
  std::copy(work.begin(), work.end(), buffer.begin());
  return true;
}

bool Flash::EP0_SF_PageWrite(Hid& hid, std::uint32_t first, std::uint32_t last,
                             std::span<const std::uint8_t> data) {
  if (last < first || data.size() < std::uint64_t{last} - first + 1) return false;
  std::array<std::uint8_t, 4 + spi::kWindowBytes> report{};
  for (const Chunk& c : pageChunks(first, last)) {
    wire::put32<0>(report, c.address);
    const auto part = data.subspan(c.address - first, c.bytes);
    std::copy(part.begin(), part.end(), report.begin() + 4);
    if (!hid.send_feature_RQ(proto::code(proto::TransportCode::WriteFlash),
                             std::span<const std::uint8_t>(report).first(4 + c.bytes),
                             static_cast<std::uint16_t>(c.bytes)))
      return false;
  }
  return true;
}

bool Flash::SF_Erase_Chip(Hid& hid, std::int32_t region, bool protectAfterwards) {
  const auto extent = regionExtent(region, firmwareSize);
  if (!extent) return false;
  if (!link::setProtection(hid, false)) return failProtected(hid);
  int budget = kBusyBudget;
  for (std::uint32_t at = extent->start; at < extent->start + extent->bytes; at += layout::kSectorBytes) {
    if (!link::instruction(hid, spi::kWriteEnable)) return failProtected(hid);
    if (!link::instruction(hid, spi::kSectorErase, link::sectorAddress(at))) return failProtected(hid);
    if (!link::waitIdle(hid, kBusyPollMs, budget)) return failProtected(hid);
  }
  if (!link::instruction(hid, spi::kWriteDisable)) return failProtected(hid);
  return !protectAfterwards || link::setProtection(hid, true);
}

bool Flash::SF_Erase_Chip_Fast(Hid& hid, std::int32_t region, bool /*protectAfterwards*/) {
  const auto extent = regionExtent(region, firmwareSize);
  if (!extent) return false;
  for (const EraseCommand& c : fastEraseCommands(*extent)) {
    if (!link::eraseCommand(hid, c.operation, c.address)) return false;
  }
  return true;
}

bool Flash::SF_Program_Chip(Hid& hid, std::int32_t region, bool protectAfterwards) {
  const auto extent = regionExtent(region, firmwareSize);
  // The image never reaches past the firmware block into the recovery image.
  if (!extent || firmwareSize > layout::kFirmwareBlockBytes) return false;
  Steps steps;
  if (!link::setProtection(hid, false)) return failProtected(hid);
  steps.tick();
  if (!link::instruction(hid, spi::kWriteEnable)) return failProtected(hid);
  steps.tick();
  if (!EP0_SF_PageWrite(hid, extent->start, extent->start + firmwareSize - 1, image()))
    return failProtected(hid);
  steps.tick();
  int budget = kBusyBudget;
  if (!waitIdlePaced(hid, budget, steps)) return failProtected(hid);
  if (!link::instruction(hid, spi::kWriteDisable)) return failProtected(hid);
  steps.tick();
  return !protectAfterwards || link::setProtection(hid, true);
}

bool Flash::SF_Checksum_Chip(Hid& hid, std::int32_t region, std::uint16_t& checksum) {
  const auto extent = regionExtent(region, firmwareSize);
  if (!extent || firmwareSize > layout::kFirmwareBlockBytes) return false;
  std::vector<std::uint8_t> back(firmwareSize);
  Steps steps;
  if (!EP0_SF_PageRead(hid, extent->start, extent->start + firmwareSize - 1, back)) return false;
  steps.tick();
  int budget = kBusyBudget;
  if (!waitIdlePaced(hid, budget, steps)) return false;
  checksum = misrOf(back);
  if (!m_Sections.empty()) m_Sections[0].ChecksumFromDevice = checksum;
  return true;
}

bool Flash::SF_RecoveryFirmware_Checksum(Hid& hid, std::int32_t /*region*/, std::uint32_t& computed,
                                         std::uint32_t& stored) {
  std::array<std::uint8_t, 8> header{};
  const std::uint32_t at = layout::kRecoveryImageStart + layout::kHeaderBlockCount;
  if (!EP0_SF_PageRead(hid, at, at + 7, header)) return false;
  const auto blocks = wire::get32(header, 0);
  const auto storedSum = wire::get32(header, 4);
  if (!blocks || !storedSum) return false;
  stored = *storedSum;
  const std::uint64_t bytes = std::uint64_t{*blocks} * layout::kImageBlockBytes;
  if (*blocks > layout::kMaxRecoveryBytes || bytes > layout::kMaxRecoveryBytes || bytes == 0) return false;
  std::vector<std::uint8_t> firmware(static_cast<std::size_t>(bytes));
  const std::uint32_t first = layout::kRecoveryImageStart + layout::kImageHeaderBytes;
  if (!EP0_SF_PageRead(hid, first, first + static_cast<std::uint32_t>(bytes) - 1, firmware)) return false;
  int budget = kBusyBudget;
  Steps steps;
  if (!waitIdlePaced(hid, budget, steps)) return false;
  computed = CalChecksum(firmware);
  return true;
}

bool Flash::EP0_HW_Reset(Hid& hid) {
  if (!link::changeBits(hid, spi::kRegFlashAccess, spi::kResetRequestBit, true)) return false;
  std::uint32_t v = 0;
  if (!link::readWord(hid, spi::kRegReset, v)) return false;
  // This write resets the controller: its answer may never come.
  link::writeWord(hid, spi::kRegReset, v & ~spi::kResetBit);
  return true;
}

}  // namespace flash
