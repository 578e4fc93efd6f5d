#pragma once
// A controller object on the simulated controller of a profile, with the
// controller's serial flash (type S) and parameter store at hand, on the virtual clock.

#include <memory>
#include <string_view>

#include "device/flash/flash.h"
#include "sim/flash_module.h"
#include "sim/parameter_store.h"
#include "tests/device/controller/sim_fixture.h"

namespace flash::testing {

class FlashSim : public lv_device::testing::SimController {
 public:
  explicit FlashSim(std::string_view profile = "S")
      : SimController(profile),
        side(sim_.flash),
        store(sim_.parameters) {
    attach();
    device.set_ControllerType(std::string(1, sim_.state->typeLetter));
    device.set_ProtocolVersion(static_cast<std::uint8_t>(sim_.state->protocol));
    programmer().ControllerType(device.ControllerType());
  }

  Flash& programmer() { return device.m_Flash; }
  UsbHid::usbHidCommunication& touch() { return *device.m_HidTouch; }
  // The flash is closed: no access bits and no unlock.
  bool flashClosed() const {
    std::lock_guard lock(side->mutex);
    return !side->registers.flashAccess() && !side->unlocked;
  }
  bool spiStopped() const {
    std::lock_guard lock(side->mutex);
    return !side->registers.spiRunning();
  }

  std::shared_ptr<sim::FlashSide> side;
  std::shared_ptr<sim::ParameterStore> store;
};

}  // namespace flash::testing
