/*
 * Plays the register window and boot area that identification reads on a type S controller.
 * Register writes land in a map, and single bytes sent to the SPI transmit register wait in a
 * queue until a control write sets the run bit. Flash reads answer only after an unlock, which in
 * turn needs the access bits set in the flash access register. The handlers share one
 * FlashAccessState, which is also returned to the caller.
 */
#include "sim/platform_flash.h"

#include <algorithm>

#include "device/controller/controller_protocol.h"
#include "device/controller/serial_flash_access.h"
#include "device/controller/wire.h"

namespace sim {

namespace p = lv_device::protocol;
namespace sf = lv_device::sflash;

namespace {

constexpr std::uint8_t kReadRegisters = 0x62;
constexpr std::uint8_t kReadFlash = 0x63;
constexpr std::uint8_t kWriteRegisters = 0x82;
constexpr std::size_t kBootBytes = 4096;
constexpr std::uint32_t kSpiReady = sf::kSpiRoom;  // room to transmit, not busy

// Registers are kept as aligned 32-bit words, and the low two address bits pick the byte: offset 2
// shifts by 16. The SPI status is computed and ignores what was written there; a register never
// written reads as 0.
std::uint8_t registerByte(const FlashAccessState& f, std::uint32_t address) {
  const std::uint32_t reg = address & ~3U;
  if (reg == sf::kRegSpiStatus) return static_cast<std::uint8_t>(kSpiReady >> (8 * (address & 3)));
  const auto it = f.registers.find(reg);
  const std::uint32_t v = it == f.registers.end() ? 0 : it->second;
  return static_cast<std::uint8_t>(v >> (8 * (address & 3)));
}

// Replaces one byte and keeps the other three: 0xAB at offset 1 turns 0x11223344 into 0x1122AB44.
void writeRegisterByte(FlashAccessState& f, std::uint32_t address, std::uint8_t b) {
  const std::uint32_t reg = address & ~3U;
  const unsigned shift = 8 * (address & 3);
  std::uint32_t& v = f.registers[reg];
  v = (v & ~(0xFFU << shift)) | (static_cast<std::uint32_t>(b) << shift);
}

}  // namespace

std::shared_ptr<FlashAccessState> installPlatformFlash(Controller& c,
                                                       std::shared_ptr<LumivaneState> state) {
  auto flash = std::make_shared<FlashAccessState>();
  flash->boot.assign(kBootBytes, 0xFF);
  const std::uint8_t marker[] = {0x5D, 0x1C, 0x9B, 0x7A};
  std::copy(std::begin(marker), std::end(marker), flash->boot.begin());
  {
    std::lock_guard lock(state->mutex);
    // The identifier is copied once, low byte first, so later changes to the identity do not reach
    // the boot bytes.
    lv_device::wire::put16le(flash->boot, p::kPlatformFlashFirst, state->identity.platformInFlash);
  }

  c.addTransportReadHandler(kReadRegisters, [flash](const TransportRead& r)
                                                -> std::optional<std::vector<std::uint8_t>> {
    std::vector<std::uint8_t> out(r.count);
    for (std::uint32_t i = 0; i < r.count; ++i) out[i] = registerByte(*flash, r.address + i);
    return out;
  });
  c.addTransportWriteHandler(kWriteRegisters, [flash](const TransportWrite& w) {
    if (w.address == sf::kRegSpiTransmit && w.data.size() == 1) {
      flash->spiQueue.push_back(w.data[0]);
      return true;
    }
    for (std::size_t i = 0; i < w.data.size(); ++i) {
      writeRegisterByte(*flash, w.address + static_cast<std::uint32_t>(i), w.data[i]);
    }
    // Checked after the bytes are stored, so the run bit of this very write counts. The queue is
    // then consumed in order: the last enable or disable wins, and other instruction bytes have no
    // effect.
    if (w.address == sf::kRegSpiControl && (flash->registers[sf::kRegSpiControl] & sf::kSpiRun) != 0) {
      for (std::uint8_t instr : flash->spiQueue) {
        if (instr == sf::kInstrWriteEnable) flash->writeEnabled = true;
        if (instr == sf::kInstrWriteDisable) flash->writeEnabled = false;
      }
      flash->spiQueue.clear();
    }
    return true;
  });
  c.addTransportReadHandler(kReadFlash, [flash](const TransportRead& r)
                                            -> std::optional<std::vector<std::uint8_t>> {
    // A locked flash refuses the read outright instead of returning filler.
    if (!flash->unlocked || flash->readsFail) return std::nullopt;
    std::vector<std::uint8_t> out(r.count, 0xFF);
    for (std::uint32_t i = 0; i < r.count; ++i) {
      // Bytes past the boot area read as erased: four bytes from address 4094 give two boot bytes
      // and two of 0xFF.
      if (r.address + i < flash->boot.size()) out[i] = flash->boot[r.address + i];
    }
    return out;
  });
  c.addVendorCommandHandler(p::kFlashUnlockCode[0], [flash](std::span<const std::uint8_t> payload) {
    if (!std::equal(p::kFlashUnlockCode.begin(), p::kFlashUnlockCode.end(), payload.begin())) return false;
    // The access bits must all be set before the unlock code is sent; an access register never
    // written counts as 0 and the unlock is refused.
    const std::uint32_t access = flash->registers[sf::kRegFlashAccess];
    if ((access & sf::kFlashAccessBits) != sf::kFlashAccessBits) return false;
    flash->unlocked = true;
    ++flash->unlocks;
    return true;
  });
  c.addVendorCommandHandler(p::kFlashLockCode[0], [flash](std::span<const std::uint8_t> payload) {
    if (!std::equal(p::kFlashLockCode.begin(), p::kFlashLockCode.end(), payload.begin())) return false;
    flash->unlocked = false;
    ++flash->locks;
    return true;
  });
  return flash;
}

}  // namespace sim
