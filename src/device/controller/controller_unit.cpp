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
  if (!left.portPath.empty() && !back.portPath.empty()) {
    // The port is the unit's place on the bus. On its own port a unit may come
    // back with the hardware id and serial that a parameter file just gave it,
    // so those tell units apart only where no port is known.
    if (left.portPath != back.portPath) return false;
  } else if (differs(left.hardwareId, back.hardwareId) || differs(left.serialNo, back.serialNo)) {
    return false;
  }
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

AwaitedUnit::AwaitedUnit(LumivaneDevice& device) : device_(device) {
  device_.m_OtherUnitSeen.set({});
  device_.m_UnitThatLeft.set(currentUnit(device_));
}

AwaitedUnit::~AwaitedUnit() { device_.m_UnitThatLeft.set(std::nullopt); }

std::string AwaitedUnit::otherUnitText() const {
  const std::optional<ControllerUnit> other = device_.m_OtherUnitSeen.get();
  const std::optional<ControllerUnit> left = device_.m_UnitThatLeft.get();
  if (!other || !left) return {};
  return "Warning: another controller came back (" + describeUnit(*other) +
         ") in place of the one that left (" + describeUnit(*left) + ") !!";
}

}  // namespace lv_device
