/*
 * Models the register window through which a serial flash is driven. Four registers are kept as
 * whole words with side effects, the SPI transmit and receive registers are byte queues, and other
 * addresses are plain byte memory. Bytes queued for transmission reach the flash when the run bit
 * rises, the answers wait in the receive queue, and clearing the bit deselects the chip.
 */
#include "sim/registers.h"

#include "device/flash/spi_registers.h"

namespace sim {

namespace spi = flash::spi;

namespace {
bool isWordRegister(std::uint32_t a) {
  return a == spi::kRegFlashAccess || a == spi::kRegReset || a == spi::kRegSpiControl ||
         a == spi::kRegSpiStatus;
}
}  // namespace

RegisterWindow::RegisterWindow(SerialNorFlash& flash) : flash_(flash) { reset(); }

void RegisterWindow::reset() {
  words_.clear();
  words_[spi::kRegFlashAccess] = 0;
  // The reset bit starts out set, because writeWord acts on its fall from 1 to 0. Plain memory
  // keeps its contents here.
  words_[spi::kRegReset] = spi::kResetBit;
  words_[spi::kRegSpiControl] = 0;
  transmit_.clear();
  receive_.clear();
}

bool RegisterWindow::flashAccess() const {
  return (word(spi::kRegFlashAccess) & spi::kFlashAccessBits) == spi::kFlashAccessBits;
}

bool RegisterWindow::spiRunning() const { return (word(spi::kRegSpiControl) & spi::kSpiRun) != 0; }

std::uint32_t RegisterWindow::word(std::uint32_t address) const {
  if (address == spi::kRegSpiStatus) {
    std::uint32_t s = spi::kSpiRoom;
    // This bit stays up for as long as unread bytes wait.
    if (!receive_.empty()) s |= spi::kSpiReceived;
    return s;
  }
  const auto it = words_.find(address);
  return it == words_.end() ? 0 : it->second;
}

std::uint8_t RegisterWindow::readByte(std::uint32_t address) const {
  // Looks back up to three bytes for a word register that covers the address; two bytes past its
  // start, the word is shifted by 16.
  for (std::uint32_t k = 0; k < 4; ++k) {
    const std::uint32_t base = address - k;
    if (address >= k && isWordRegister(base)) return static_cast<std::uint8_t>(word(base) >> (8 * k));
  }
  const auto it = memory_.find(address);
  return it == memory_.end() ? 0 : it->second;
}

std::vector<std::uint8_t> RegisterWindow::read(std::uint32_t address, std::uint32_t count) {
  // Taking a byte removes it from the queue, and an empty queue gives 0. Reads of another length
  // do not touch the queue.
  if (address == spi::kRegSpiReceive && count == 1) {
    std::uint8_t b = 0;
    if (!receive_.empty()) {
      b = receive_.front();
      receive_.pop_front();
    }
    return {b};
  }
  std::vector<std::uint8_t> out(count);
  for (std::uint32_t i = 0; i < count; ++i) out[i] = readByte(address + i);
  return out;
}

void RegisterWindow::write(std::uint32_t address, std::span<const std::uint8_t> data) {
  if (address == spi::kRegSpiTransmit && data.size() == 1) {
    transmit_.push_back(data[0]);
    return;
  }
  // Word registers change only through a four-byte write at their own address, low byte first.
  if (isWordRegister(address) && data.size() == 4) {
    writeWord(address, static_cast<std::uint32_t>(data[0]) | (std::uint32_t{data[1]} << 8) |
                           (std::uint32_t{data[2]} << 16) | (std::uint32_t{data[3]} << 24));
    return;
  }
  for (std::size_t i = 0; i < data.size(); ++i) memory_[address + static_cast<std::uint32_t>(i)] = data[i];
}

void RegisterWindow::writeWord(std::uint32_t address, std::uint32_t value) {
  const std::uint32_t before = word(address);
  if (address == spi::kRegSpiStatus) return;
  words_[address] = value;
  if (address == spi::kRegSpiControl) {
    const bool wasRunning = (before & spi::kSpiRun) != 0;
    const bool running = (value & spi::kSpiRun) != 0;
    // Only the rising edge sends. Bytes queued while the port is running wait until the bit has
    // been cleared and set again.
    if (running && !wasRunning) {
      // Without flash access the port is not connected to the chip.
      if (flashAccess()) {
        const std::vector<std::uint8_t> out(transmit_.begin(), transmit_.end());
        for (std::uint8_t b : flash_.shift(out)) receive_.push_back(b);
      }
      // The queue is emptied even without flash access, so those bytes are lost and bring no
      // answer.
      transmit_.clear();
    } else if (!running && wasRunning && flashAccess()) {
      flash_.deselect();
    }
  }
  // The reset needs the request bit set in the flash access register beforehand. The new value is
  // already stored when onReset runs.
  if (address == spi::kRegReset && (before & spi::kResetBit) && !(value & spi::kResetBit) &&
      (word(spi::kRegFlashAccess) & spi::kResetRequestBit) && onReset) {
    onReset();
  }
}

}  // namespace sim
