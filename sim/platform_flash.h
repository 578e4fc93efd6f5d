#pragma once
// Just enough of a type S controller's register window and serial flash for
// identification: flash access bits, the SPI write enable and disable, the
// unlock and lock codes and checksummed flash reads of the boot area.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "sim/controller.h"
#include "sim/lumivane_state.h"

namespace sim {

struct FlashAccessState {
  std::map<std::uint32_t, std::uint32_t> registers;
  std::vector<std::uint8_t> spiQueue;
  std::vector<std::uint8_t> boot;  // serial-flash bytes from address 0
  bool unlocked = false;
  bool writeEnabled = false;
  bool readsFail = false;  // every flash read is refused
  int unlocks = 0;
  int locks = 0;
};

std::shared_ptr<FlashAccessState> installPlatformFlash(Controller& controller,
                                                       std::shared_ptr<LumivaneState> state);

}  // namespace sim
