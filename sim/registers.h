#pragma once
// The simulated type S controller's register window as the 0x62/0x82
// transport reaches it: the flash access and reset registers, the SPI port to
// the serial flash (control, transmit, receive, status) and plain memory at
// every other address (the register parameters of the random-access table).

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "sim/serial_flash.h"

namespace sim {

class RegisterWindow {
 public:
  explicit RegisterWindow(SerialNorFlash& flash);

  std::vector<std::uint8_t> read(std::uint32_t address, std::uint32_t count);
  void write(std::uint32_t address, std::span<const std::uint8_t> data);

  // Bits 5, 6 and 8 of the flash access register are all set.
  bool flashAccess() const;
  bool spiRunning() const;
  // Called when the station clears the reset bit after requesting a reset.
  std::function<void()> onReset;
  // Back to the state after a reset.
  void reset();

  std::uint32_t word(std::uint32_t address) const;

 private:
  void writeWord(std::uint32_t address, std::uint32_t value);
  std::uint8_t readByte(std::uint32_t address) const;

  SerialNorFlash& flash_;
  std::map<std::uint32_t, std::uint32_t> words_;  // the special registers
  std::map<std::uint32_t, std::uint8_t> memory_;   // everything else
  std::deque<std::uint8_t> transmit_;
  std::deque<std::uint8_t> receive_;
};

}  // namespace sim
