#pragma once
// Which physical controller the station holds. A reboot makes the controller
// leave the bus and come back with new nodes (and, in its boot loader, other USB
// ids); what stays is the USB port it sits on and what it says of itself: its
// hardware id, its serial number and its firmware family. A controller that
// comes back on another port, or of another family, or with a hardware id or
// serial (both sides read) other than the one it must come back with, is
// another unit, and its results must not count for the panel that left.

#include <cstdint>
#include <string>

namespace lv_device {

class LumivaneDevice;

struct ControllerUnit {
  std::string portPath;            // empty: the host cannot tell
  std::uint32_t hardwareId = 0;    // 0: not read
  std::uint32_t serialNo = 0;      // 0: not read
  std::uint32_t firmwareId = 0;    // 0 or 0xFFFFFFFF: no family to tell by
};

// The unit the station is connected to now.
ControllerUnit currentUnit(const LumivaneDevice& device);
// Whether `back` may be the unit that left (the rule above).
bool sameUnit(const ControllerUnit& left, const ControllerUnit& back);
// "port P, HW 0000ABCD, SN 123, F/W ID 13302178", leaving out what is not known.
std::string describeUnit(const ControllerUnit& unit);

// For the length of a reboot wait: the connected unit is remembered as the one
// that left, and the connection takes back only that unit; another one it finds
// meanwhile is refused and named (otherUnitText).
class AwaitedUnit {
 public:
  // The unit must come back as it left.
  explicit AwaitedUnit(LumivaneDevice& device);
  // The unit must come back as given (the identity an item has just written).
  AwaitedUnit(LumivaneDevice& device, const ControllerUnit& mustComeBackAs);
  ~AwaitedUnit();
  AwaitedUnit(const AwaitedUnit&) = delete;
  AwaitedUnit& operator=(const AwaitedUnit&) = delete;

  // "Warning: ..." naming the unit that came back in place of the one that
  // left; empty when no other unit was found.
  std::string otherUnitText() const;
  // Another unit took the port the awaited one left: it cannot come back there.
  bool otherUnitOnItsPort() const;

 private:
  LumivaneDevice& device_;
};

}  // namespace lv_device
