#pragma once
// The simulated controller's parameters: the working parameter image that the
// 0x61 read and 0x81 write move as a whole (types T and R: the vendor
// interface's output report, and their stream under image source 255), the lasting parameter flash behind
// the load (0x88), write (0x89) and erase (0x85) operations, and the
// random-access memory behind feature report 0xF3 with its "Hardware ID" and
// "Serial Number" entries.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "sim/controller.h"
#include "device/controller/parameter_image.h"
#include "sim/lumivane_state.h"

namespace sim {

using lv_device::kParameterImageBytes;


// Where the demo random-access table of the simulated controller keeps its
// identification entries.
inline constexpr std::uint32_t kHardwareIdAddress = 0x00020000;  // 4 bytes, hexadecimal
inline constexpr std::uint16_t kHardwareIdBytes = 4;
inline constexpr std::uint32_t kSerialNumberAddress = 0x00020010;  // 16 bytes, ASCII text
inline constexpr std::uint16_t kSerialNumberBytes = 16;

struct ParameterStore {
  mutable std::mutex mutex;
  std::vector<std::uint8_t> working = std::vector<std::uint8_t>(kParameterImageBytes, 0);
  std::vector<std::uint8_t> lasting = std::vector<std::uint8_t>(kParameterImageBytes, 0xFF);
  // The table the firmware carries: what it works with while the parameter
  // flash is erased.
  std::vector<std::uint8_t> builtIn = std::vector<std::uint8_t>(kParameterImageBytes, 0);
  std::map<std::uint32_t, std::uint8_t> randomAccess;
  bool bigEndian = false;  // the address order of types T and R
  // The random-access exchange: armed read address and long-write cursor.
  std::uint32_t readAddress = 0;
  std::optional<std::uint32_t> writeCursor;
  // Knobs: the parameter-flash operation is refused.
  bool refuseLoad = false;
  bool refuseWrite = false;
  bool refuseErase = false;
  bool refuseImageWrite = false;  // the image's last chunk is refused, so the image is not taken
  bool refuseImageRead = false;   // the image read (0x61) is refused
  // The parameter-flash write answers done, but the flash keeps nothing of it:
  // it reads back erased (0xFF), as a worn or unpowered flash leaves it.
  bool writeNotKept = false;
  // Random-access value writes are refused, and reads find no reply, until the
  // clock reaches these times (the station repeats a refused report for a while,
  // so a refusal is a span of time rather than a number of reports).
  platform::TimePoint refuseRandomWritesUntil{0};
  platform::TimePoint refuseRandomReadsUntil{0};
  // Random-access value writes answer done, but the controller keeps nothing of
  // them: its entries stay as they were.
  bool dropRandomWrites = false;
  // Entry k's value word reads back (0x61) as this (the image holds entry k in
  // words 3k to 3k+2), whatever was written: a controller that does not take a
  // value, or a parameter flash that does not keep it.
  std::map<std::size_t, std::uint16_t> readBackChanged;
  std::uint32_t loads = 0, writes = 0, erases = 0;

  // After a restart the working parameters are those of the parameter flash,
  // or the built-in table while the flash is erased. Call with the lock held.
  void reloadAfterRestart();

  void putRandomAccess(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
  std::vector<std::uint8_t> getRandomAccess(std::uint32_t address, std::size_t n) const;
  // The "Hardware ID" and "Serial Number" entries as a programmed controller
  // holds them: the hardware id in the store's byte order, the serial number
  // as decimal text (what a production line writes into it). Lock held.
  void putIdentity(std::uint32_t hardwareId, std::uint32_t serialNo);
};

// Installs the store once per controller state; installing again hands back
// the one already there.
std::shared_ptr<ParameterStore> installParameterStore(Controller& controller,
                                                      const std::shared_ptr<LumivaneState>& state);

}  // namespace sim
