#include "device/controller/controller_unit.h"

#include <cstdio>

#include "device/controller/controller_protocol.h"
#include "device/controller/identity_rules.h"
#include "device/controller/lumivane_device.h"

namespace lv_device {

namespace {

bool familyKnown(std::uint32_t firmwareId) {
  return firmwareId != 0 && firmwareId != protocol::kRefusedFirmwareId;
}

// Both sides read it, and it differs.
bool differs(std::uint32_t a, std::uint32_t b) { return a != 0 && b != 0 && a != b; }

std::string hex8(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

ControllerUnit currentUnit(const LumivaneDevice& device) {
  ControllerUnit unit;
  if (device.m_HidTouch && device.m_HidTouch->isDeviceAttached()) {
    unit.portPath = device.m_HidTouch->portPath();
  }
  unit.hardwareId = device.hardwareId();
  unit.serialNo = device.serialNo();
  unit.firmwareId = device.firmwareId();
  return unit;
}

bool sameUnit(const ControllerUnit& left, const ControllerUnit& back) {
  // The port is the unit's place on the bus: on another port it is another
  // unit (or the one that left, moved, which the station cannot tell before
  // it has connected it). On its own port another panel may sit on the same
  // cable: the identity it must come back with tells them apart.
  if (!left.portPath.empty() && !back.portPath.empty() && left.portPath != back.portPath) return false;
  if (differs(left.hardwareId, back.hardwareId) || differs(left.serialNo, back.serialNo)) return false;
  // A new firmware of the same family is what a firmware update brings back.
  return !familyKnown(left.firmwareId) || !familyKnown(back.firmwareId) ||
         familyDigit(left.firmwareId) == familyDigit(back.firmwareId);
}

std::string describeUnit(const ControllerUnit& unit) {
  std::string text;
  const auto add = [&text](const std::string& part) {
    text += (text.empty() ? "" : ", ") + part;
  };
  if (!unit.portPath.empty()) add("port " + unit.portPath);
  if (unit.hardwareId != 0) add("HW " + hex8(unit.hardwareId));
  if (unit.serialNo != 0) add("SN " + std::to_string(unit.serialNo));
  if (familyKnown(unit.firmwareId)) add("F/W ID " + hex8(unit.firmwareId));
  return text.empty() ? "unknown controller" : text;
}

AwaitedUnit::AwaitedUnit(LumivaneDevice& device) : AwaitedUnit(device, currentUnit(device)) {}

AwaitedUnit::AwaitedUnit(LumivaneDevice& device, const ControllerUnit& mustComeBackAs) : device_(device) {
  device_.m_OtherUnitSeen.set({});
  device_.m_UnitThatLeft.set(mustComeBackAs);
}

AwaitedUnit::~AwaitedUnit() { device_.m_UnitThatLeft.set(std::nullopt); }

bool AwaitedUnit::otherUnitOnItsPort() const {
  const std::optional<ControllerUnit> other = device_.m_OtherUnitSeen.get();
  const std::optional<ControllerUnit> left = device_.m_UnitThatLeft.get();
  return other && left && !left->portPath.empty() && other->portPath == left->portPath;
}

std::string AwaitedUnit::otherUnitText() const {
  const std::optional<ControllerUnit> other = device_.m_OtherUnitSeen.get();
  const std::optional<ControllerUnit> left = device_.m_UnitThatLeft.get();
  if (!other || !left) return {};
  if (!left->portPath.empty() && !other->portPath.empty() && other->portPath != left->portPath) {
    // A unit on another port is not connected, so it cannot be told from the
    // controller itself with its cable moved.
    return "Warning: no controller came back on the port it left (port " + left->portPath +
           "), but one is on port " + other->portPath +
           ": a controller moved to another port must go back to the port it left (" + describeUnit(*left) +
           ") !!";
  }
  return "Warning: another controller came back (" + describeUnit(*other) + ") in place of the one that left (" +
         describeUnit(*left) + ") !!";
}

}  // namespace lv_device
