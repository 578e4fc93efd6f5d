#pragma once
// A 1 MiB SPI NOR flash as the simulated type S controller carries it: erased
// bytes read 0xFF, programming only clears bits, erasing needs the write
// enable latch and no block protection, and every erase, program or status
// write keeps the chip busy for a configurable number of status reads.

#include <cstdint>
#include <span>
#include <vector>

namespace sim {

class SerialNorFlash {
 public:
  SerialNorFlash();

  // ---- the SPI side: one chip-select period ----
  // Shifts `mosi` through the chip and answers the bytes it shifted out.
  std::vector<std::uint8_t> shift(std::span<const std::uint8_t> mosi);
  // Chip select released: the latched instruction takes effect.
  void deselect();

  // ---- the controller side ----
  // Page program of `data` at `address`; ignored where the chip is protected.
  // False when the range leaves the chip.
  bool program(std::uint32_t address, std::span<const std::uint8_t> data);
  // Erases 4 KB (or 64 KB) around `address`, as the controller's own commands do.
  bool eraseSector(std::uint32_t address);
  bool eraseBlock(std::uint32_t address);
  // False when the range leaves the chip.
  bool read(std::uint32_t address, std::span<std::uint8_t> out) const;

  std::uint8_t status() const;
  bool protectedChip() const;
  bool writeEnabled() const { return writeEnabled_; }

  // ---- for tests and the controller's start-up ----
  std::span<const std::uint8_t> bytes() const { return memory_; }
  void load(std::uint32_t address, std::span<const std::uint8_t> data);  // raw, no rules

  // ---- knobs ----
  // Status reads that report busy after each erase, program or status write.
  void setBusyReads(int n) { busyReads_ = n; }
  void setBusyForever(bool on) { busyForever_ = on; }
  // The next page program flips one bit of what it lays down.
  void corruptNextProgram() { corruptNext_ = true; }

  std::uint32_t sectorErases() const { return sectorErases_; }

 private:
  void startBusy() { busyLeft_ = busyReads_; }
  void erase(std::uint32_t address, std::uint32_t bytes);

  std::vector<std::uint8_t> memory_;
  std::uint8_t statusRegister_ = 0;
  bool writeEnabled_ = false;
  int busyReads_ = 1;
  int busyLeft_ = 0;
  bool busyForever_ = false;
  bool corruptNext_ = false;
  std::vector<std::uint8_t> latched_;  // the instruction of the current chip-select period
  std::uint32_t sectorErases_ = 0;
};

}  // namespace sim
