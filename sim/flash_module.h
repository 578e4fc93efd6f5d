#pragma once
// The simulated type S controller's flash side: the register window and its
// serial NOR flash behind transport codes 0x62/0x82 and 0x63/0x83, the
// controller's own erase commands, the unlock and lock codes, the reset
// request, and the start-up rule: after a reset the controller comes back
// with its firmware identity only when the firmware block holds a valid type S
// image, otherwise with the recovery identity (boot loader USB ids, no
// firmware identifier).

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/clock.h"
#include "sim/controller.h"
#include "sim/lumivane_state.h"
#include "sim/registers.h"
#include "sim/restart.h"
#include "sim/serial_flash.h"

namespace sim {

struct FlashSide {
  FlashSide() : registers(nor) {}
  mutable std::recursive_mutex mutex;
  SerialNorFlash nor;
  RegisterWindow registers;
  bool unlocked = false;        // the unlock code was taken, the lock code not yet
  std::uint32_t firmwareId = 0; // the identity a valid firmware block gives
  Controller::UsbIds firmwareIds; // and the USB ids it enumerates with
  bool recoveryMode = false;
  std::uint32_t resets = 0;     // restarts begun (soft and register resets)
  // Knobs.
  RestartKnobs restart;
  bool refuseErase = false;     // the controller's erase commands are refused
  bool refuseUnlock = false;    // the unlock code is refused: flash access stays closed
  bool refuseReads = false;     // every serial-flash read is refused

  // Serial flash open for writing: access bits set and unlocked.
  bool writable() const { return registers.flashAccess() && unlocked; }
};

// The demo image in the firmware block and the recovery image at start-up.
std::vector<std::uint8_t> demoFirmware(std::uint32_t bytes, std::uint8_t seed);

// Whether the firmware block holds a type S image whose header and checksum agree.
bool firmwareBlockValid(const SerialNorFlash& nor);

// Knob: the first four bytes of the boot area (the boot marker) become `marker`.
void setBootMarker(FlashSide& flash, const std::array<std::uint8_t, 4>& marker);

// Installs the flash side once per controller state; installing again hands
// back the one already there. A controller that starts in recovery mode (no
// firmware identifier) finds its firmware block erased.
std::shared_ptr<FlashSide> installSerialFlash(const std::shared_ptr<Controller>& controller,
                                              const std::shared_ptr<LumivaneState>& state);

}  // namespace sim
