/*
 * Models the chip as a byte array with a status register, a write enable latch and a busy counter.
 * An SPI transfer takes two calls: shift() answers the outgoing bytes and keeps the incoming ones,
 * and deselect() then carries out the kept instruction, so a write enable, status write or sector
 * erase has no effect until both have run. program(), eraseSector() and eraseBlock() bypass that
 * path: they test neither the latch nor the busy state, yet start the same busy period.
 */
#include "sim/serial_flash.h"

#include <algorithm>

#include "device/flash/flash_map.h"
#include "device/flash/spi_registers.h"

namespace sim {

namespace spi = flash::spi;
namespace layout = flash::layout;

SerialNorFlash::SerialNorFlash() : memory_(layout::kSerialFlashBytes, 0xFF) {}

std::uint8_t SerialNorFlash::status() const {
  // The busy and write enable bits are worked out from the members at each read; the stored
  // register supplies the other bits only.
  std::uint8_t s = statusRegister_ & static_cast<std::uint8_t>(~(spi::kStatusBusy | spi::kStatusWriteEnabled));
  if (busyForever_ || busyLeft_ > 0) s |= spi::kStatusBusy;
  if (writeEnabled_) s |= spi::kStatusWriteEnabled;
  return s;
}

bool SerialNorFlash::protectedChip() const { return (statusRegister_ & spi::kProtectionBits) != 0; }

std::vector<std::uint8_t> SerialNorFlash::shift(std::span<const std::uint8_t> mosi) {
  std::vector<std::uint8_t> miso(mosi.size(), 0xFF);
  latched_.assign(mosi.begin(), mosi.end());
  if (!mosi.empty() && mosi[0] == spi::kReadStatus) {
    const std::uint8_t s = status();
    // Byte 0 goes out while the instruction comes in, so the status starts at byte 1. One transfer
    // uses up one busy read whatever its length: with busyReads_ at 1, the first poll after an
    // erase reports busy and the second idle.
    for (std::size_t i = 1; i < miso.size(); ++i) miso[i] = s;
    if (busyLeft_ > 0) --busyLeft_;
  }
  return miso;
}

void SerialNorFlash::deselect() {
  // Emptying the latch here makes a second deselect() without a new shift() do nothing.
  const std::vector<std::uint8_t> in = std::move(latched_);
  latched_.clear();
  if (in.empty()) return;
  const bool idle = !busyForever_ && busyLeft_ == 0;
  switch (in[0]) {
    case spi::kWriteEnable:
      writeEnabled_ = true;
      break;
    case spi::kWriteDisable:
      writeEnabled_ = false;
      break;
    case spi::kWriteStatus:
      // A write without the latch or during a busy period is dropped silently. One that is
      // accepted clears the latch, so the next needs its own write enable.
      if (in.size() >= 2 && writeEnabled_ && idle) {
        statusRegister_ = in[1] & static_cast<std::uint8_t>(~(spi::kStatusBusy | spi::kStatusWriteEnabled));
        writeEnabled_ = false;
        startBusy();
      }
      break;
    case spi::kSectorErase:
      if (in.size() >= 4 && writeEnabled_ && idle && !protectedChip()) {
        // Only the low four bits of the first address byte count, which keeps the address within
        // 20 bits: 0x131234 erases at 0x031234.
        const std::uint32_t address = (std::uint32_t{in[1] & 0x0FU} << 16) | (std::uint32_t{in[2]} << 8) | in[3];
        erase(address, layout::kSectorBytes);
        writeEnabled_ = false;
        startBusy();
      }
      break;
    default:
      break;
  }
}

void SerialNorFlash::erase(std::uint32_t address, std::uint32_t bytes) {
  // Rounds down to the start of the unit: with 4 KB sectors, 0x1234 erases from 0x1000.
  const std::uint32_t start = address / bytes * bytes;
  if (start >= memory_.size()) return;
  const std::uint32_t end = std::min<std::uint32_t>(start + bytes, static_cast<std::uint32_t>(memory_.size()));
  std::fill(memory_.begin() + start, memory_.begin() + end, 0xFF);
  sectorErases_ += (end - start) / layout::kSectorBytes;
}

bool SerialNorFlash::program(std::uint32_t address, std::span<const std::uint8_t> data) {
  // The sum is taken in 64 bits, since a 32-bit one could wrap for a high address and pass the
  // check.
  if (std::uint64_t{address} + data.size() > memory_.size()) return false;
  if (protectedChip()) return true;  // the chip takes the bytes and changes nothing
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::uint8_t b = data[i];
    if (corruptNext_ && i == data.size() / 2) b ^= 0x10;
    // Programming can only turn ones into zeros: 0xF0 laid over 0x3C leaves 0x30. Bits return to
    // one through an erase or load().
    memory_[address + i] &= b;
  }
  corruptNext_ = false;
  startBusy();
  return true;
}

bool SerialNorFlash::eraseSector(std::uint32_t address) {
  if (address >= memory_.size()) return false;
  erase(address, layout::kSectorBytes);
  startBusy();
  return true;
}

bool SerialNorFlash::eraseBlock(std::uint32_t address) {
  if (address >= memory_.size()) return false;
  erase(address, layout::kBlockBytes);
  startBusy();
  return true;
}

bool SerialNorFlash::read(std::uint32_t address, std::span<std::uint8_t> out) const {
  if (std::uint64_t{address} + out.size() > memory_.size()) return false;
  std::copy_n(memory_.begin() + address, out.size(), out.begin());
  return true;
}

void SerialNorFlash::load(std::uint32_t address, std::span<const std::uint8_t> data) {
  if (std::uint64_t{address} + data.size() > memory_.size()) return;
  std::copy(data.begin(), data.end(), memory_.begin() + address);
}

}  // namespace sim
