#pragma once
// The simulated type S controller restarting, after a soft reset (command 9) or
// a register reset: it leaves the bus after a moment, drops what its firmware
// held in memory (flash access, streams, modes), reloads its working parameters
// from the parameter flash, and comes back on the bus later, as a normal
// controller only when its firmware block holds a valid image and with the boot
// loader's identity otherwise. The knobs make it stay, stay away or come back
// as another controller.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "sim/controller.h"

namespace sim {

struct FlashSide;
struct LumivaneState;

struct RestartKnobs {
  platform::Duration back{std::chrono::milliseconds(1500)};  // from the reset to coming back
  platform::Duration leave{std::chrono::milliseconds(5)};    // from the reset to leaving the bus
  bool neverLeave = false;   // the reset is ignored: the controller stays on the bus
  bool neverReturn = false;  // it leaves and stays away
  bool bootLoader = false;   // it comes back in its boot loader, as without a valid firmware
  // It comes back as another controller than its firmware block makes it.
  std::optional<std::uint32_t> firmwareId;       // 0: no firmware identifier
  std::optional<Controller::UsbIds> usbIds;      // enumerates under these ids
  std::optional<std::uint16_t> platform;         // platform string (a refused platform)
  // Another panel on the same port: its controller's hardware id and serial
  // number (identification report and random-access entries alike).
  std::optional<std::uint32_t> hardwareId;
  std::optional<std::uint32_t> serialNo;
};

// Schedules the restart on the clock; it begins once the report that asked for
// it has been answered. Safe to call with any of the controller's locks held.
void restartController(std::weak_ptr<Controller> core, std::weak_ptr<LumivaneState> state,
                       std::weak_ptr<FlashSide> flash);

}  // namespace sim
