#include "sim/flash_module.h"

#include <algorithm>

#include "device/controller/controller_protocol.h"
#include "device/flash/checksums.h"
#include "device/flash/flash_map.h"
#include "device/flash/image_layout.h"
#include "device/flash/spi_registers.h"
#include "device/hid/hid_protocol.h"
#include "device/hid/wire_bytes.h"

namespace sim {

namespace layout = flash::layout;
namespace spi = flash::spi;
namespace proto = UsbHid::protocol;
namespace p = lv_device::protocol;

// Fills the image from a linear congruential generator, so equal arguments give equal bytes and
// tests can rely on them. The arithmetic wraps at 32 bits by design. Seed 1 starts x at
// 0x12345679; the first step leaves 0x4D37 in the upper half, so the first raw byte is 0x37.
std::vector<std::uint8_t> demoFirmware(std::uint32_t bytes, std::uint8_t seed) {
  std::vector<std::uint8_t> raw(bytes);
  std::uint32_t x = 0x12345678U + seed;
  for (auto& b : raw) {
    x = x * 1103515245U + 12345U;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return flash::buildTypeSImage(raw);
}

// Takes no lock itself, so a caller sharing the flash with the handlers must hold its mutex.
bool firmwareBlockValid(const SerialNorFlash& nor) {
  const auto all = nor.bytes();
  const auto header = flash::readImageHeader(all.subspan(layout::kFirmwareBlockStart, layout::kImageHeaderBytes));
  if (!header) return false;
  // Widened to 64 bits before multiplying, so a huge block count cannot wrap and slip under the
  // size limit that guards the subspan below.
  const std::uint64_t bytes = std::uint64_t{header->blockCount} * layout::kImageBlockBytes;
  if (bytes == 0 || bytes + layout::kImageHeaderBytes > layout::kFirmwareBlockBytes) return false;
  const auto firmware = all.subspan(layout::kFirmwareBlockStart + layout::kImageHeaderBytes, bytes);
  return flash::CalChecksum(firmware) == header->checksum;
}

void setBootMarker(FlashSide& flash, const std::array<std::uint8_t, 4>& marker) {
  std::lock_guard lock(flash.mutex);
  flash.nor.load(layout::kBootArea, marker);
}

namespace {

// The firmware a boot loader's firmware block gets once it is programmed.
constexpr std::uint32_t kDemoTypeSFirmwareId = 0x13302178;

void fillFlash(FlashSide& f, const Identity& id, bool withFirmware) {
  std::vector<std::uint8_t> boot(layout::kSectorBytes, 0xFF);
  std::copy(layout::kBootMarker.begin(), layout::kBootMarker.end(), boot.begin());
  // The boot sector always holds the identifier's place.
  static_assert(UsbHid::wire::fits(layout::kSectorBytes, layout::kPlatformIdOffset, 2));
  static_cast<void>(UsbHid::wire::put16(boot, layout::kPlatformIdOffset, id.platformInFlash));
  f.nor.load(layout::kBootArea, boot);
  if (withFirmware) f.nor.load(layout::kFirmwareBlockStart, demoFirmware(0x9000, 1));
  f.nor.load(layout::kRecoveryImageStart, demoFirmware(0x8000, 2));
}

}  // namespace

std::shared_ptr<FlashSide> installSerialFlash(const std::shared_ptr<Controller>& core,
                                              const std::shared_ptr<LumivaneState>& state) {
  Controller& c = *core;
  auto f = std::make_shared<FlashSide>();
  const Profile usb = c.profile();  // outside the state's lock: handlers take the two the other way round
  {
    std::lock_guard lock(state->mutex);
    if (state->flashSide) return state->flashSide;
    state->flashSide = f;
    f->recoveryMode = state->identity.firmwareId == 0 && usb.vendorId == p::kRecoveryVid &&
                      usb.productId == p::kRecoveryPid;
    f->firmwareId = f->recoveryMode ? kDemoTypeSFirmwareId : state->identity.firmwareId;
    f->firmwareIds = f->recoveryMode ? Controller::UsbIds{kDemoVendorId, kDemoProductId}
                                     : Controller::UsbIds{usb.vendorId, usb.productId};
    fillFlash(*f, state->identity, !f->recoveryMode);
  }
  std::weak_ptr<Controller> weakCore = core;
  std::weak_ptr<LumivaneState> weakState = state;
  std::weak_ptr<FlashSide> weakFlash = f;
  f->registers.onReset = [weakCore, weakState, weakFlash] {
    restartController(weakCore, weakState, weakFlash);
  };
  {
    std::lock_guard lock(state->mutex);
    state->onSoftReset = [weakCore, weakState, weakFlash] {
      restartController(weakCore, weakState, weakFlash);
    };
  }

  c.addTransportReadHandler(proto::code(proto::TransportCode::ReadRegisters),
                            [f](const TransportRead& r) -> std::optional<std::vector<std::uint8_t>> {
                              std::lock_guard lock(f->mutex);
                              return f->registers.read(r.address, r.count);
                            });
  c.addTransportWriteHandler(proto::code(proto::TransportCode::WriteRegisters), [f](const TransportWrite& w) {
    std::lock_guard lock(f->mutex);
    f->registers.write(w.address, w.data);
    return true;
  });
  Controller* wire = core.get();
  c.addTransportReadHandler(proto::code(proto::TransportCode::ReadFlash),
                            [f, wire](const TransportRead& r) -> std::optional<std::vector<std::uint8_t>> {
                              std::lock_guard lock(f->mutex);
                              if (!f->registers.flashAccess() || f->refuseReads) return std::nullopt;
                              if (r.address >= layout::kFirmwareBlockStart && wire->reachStep(Step::FirmwareRead))
                                return std::nullopt;
                              std::vector<std::uint8_t> out(r.count);
                              if (!f->nor.read(r.address, out)) return std::nullopt;
                              return out;
                            });
  c.addTransportWriteHandler(proto::code(proto::TransportCode::WriteFlash), [f, wire](const TransportWrite& w) {
    std::lock_guard lock(f->mutex);
    if (!f->writable() || wire->reachStep(Step::FlashPageWrite)) return false;
    return f->nor.program(w.address, w.data);
  });
  const auto erase = [f, wire](bool block) {
    return [f, wire, block](std::span<const std::uint8_t> payload) {
      std::lock_guard lock(f->mutex);
      if (!f->writable() || f->refuseErase || payload.size() < 5) return false;
      if (wire->reachStep(Step::FirmwareErase)) return false;
      const auto address = UsbHid::wire::get32(payload, 1);
      if (!address) return false;
      return block ? f->nor.eraseBlock(*address) : f->nor.eraseSector(*address);
    };
  };
  c.addVendorCommandHandler(spi::kEraseSector, erase(false));
  c.addVendorCommandHandler(spi::kEraseBlock, erase(true));
  const auto accessCode = [f](std::span<const std::uint8_t, 3> code, bool unlock) {
    return [f, code, unlock](std::span<const std::uint8_t> payload) {
      std::lock_guard lock(f->mutex);
      if (payload.size() < code.size() || !std::equal(code.begin(), code.end(), payload.begin())) return false;
      if (unlock && (f->refuseUnlock || !f->registers.flashAccess())) return false;
      f->unlocked = unlock;
      return true;
    };
  };
  c.addVendorCommandHandler(p::kFlashUnlockCode[0], accessCode(p::kFlashUnlockCode, true));
  c.addVendorCommandHandler(p::kFlashLockCode[0], accessCode(p::kFlashLockCode, false));
  return f;
}

}  // namespace sim
