// The controller chores every item kind shares: each wrapper picks the command
// the connected controller's type or protocol takes, adds the pause the
// controller needs after it and answers a small code, so that no item sends a
// command to a controller that would misread it.

#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "device/controller/controller_protocol.h"
#include "device/controller/lumivane_device.h"
#include "device/flash/flash.h"
#include "device/parameters/parameter_error.h"
#include "engine_core/recovery_identity.h"
#include "engine_core/test_item.h"
#include "engine_core/test_item_services.h"
#include "platform/clock.h"
#include "platform/number_text.h"

namespace testprogram::testitem {
namespace {

namespace p = lv_device::protocol;

constexpr std::int32_t kDone = 0;
constexpr std::int32_t kNotTaken = -1;
// After a protocol 1 command, and before touch is disabled.
constexpr std::int64_t kCommandPauseMs = 20;
// The halves of a mode change's time, when the controller cannot tell its mode.
constexpr std::int64_t kModeChangeHalfMs = 100;
constexpr std::int64_t kModePollMs = 40;
// After the image source (and the stream) is set, before a frame is read.
constexpr std::int64_t kImageSourceSettleMs = 150;
// Calibration: its start, each poll while it runs, and the settling after it.
constexpr std::int64_t kCalibrationStartMs = 300;
constexpr std::int64_t kCalibrationPollMs = 500;
constexpr std::int64_t kCalibrationSettleMs = 1000;

void trace(std::string_view operation) {
  services::trace("TestItem::" + std::string(operation) + "()");
}

// The value text of a tagged parameter: "0x" (lower-case x) and hexadecimal
// digits, blanks around them allowed; otherwise a decimal integer.
std::optional<std::uint64_t> parseTaggedValue(std::string_view text) {
  int base = 10;
  std::string_view digits = platform::trimBlanks(text);
  if (digits.starts_with("0x")) {
    base = 16;
    digits = platform::trimBlanks(digits.substr(2));
  }
  return platform::parseNumber<std::uint64_t>(digits, base);
}

std::uint64_t taggedValue(const lv_device::LumivaneDevice* device, std::uint16_t id,
                          std::uint64_t maximum) {
  if (device == nullptr) return 0;
  const auto parameter = device->m_HeadedParameters.find(id);
  if (!parameter) return 0;
  const auto value = parseTaggedValue(parameter->get_Value());
  if (!value || *value > maximum) return 0;
  return *value;
}

// Protocol 1 controllers take the command and want a short pause after it; the
// others do not know it.
std::int32_t sendProtocolOneCommand(lv_device::LumivaneDevice* device, std::uint8_t command,
                                    std::uint16_t value) {
  if (device == nullptr || device->ProtocolVersion() != 1) return kNotTaken;
  device->ControllerSendCommand(device->m_HidTouch.get(), command, value);
  services::sleepMs(kCommandPauseMs);
  return kDone;
}

void storeTagged(lv_device::LumivaneDevice* device, std::uint16_t id, std::string_view text) {
  if (device == nullptr || !device->m_HeadedParameters.setValue(id, text)) {
    throw parameters::ParameterError(parameters::ParameterError::kUnknownName,
                                     "no tagged parameter with id " + std::to_string(id));
  }
}

}  // namespace

bool TestItem::WaitForFlashMode(bool wanted) {
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  std::int16_t mode = device.IsInFlashMode();
  if (mode == -1) {
    // The controller cannot tell: give it the time a mode change takes.
    services::sleepMs(kModeChangeHalfMs);
    services::pump();
    services::sleepMs(kModeChangeHalfMs);
    services::pump();
    return true;
  }
  const auto reached = [wanted](std::int16_t m) { return wanted ? m != 0 : m == 0; };
  const std::int64_t deadline = platform::clock().nowMs() + kModeWaitLimitMs;
  while (!reached(mode)) {
    if (platform::clock().nowMs() >= deadline) return false;
    services::sleepMs(kModePollMs);
    services::pump();
    mode = device.IsInFlashMode();
  }
  return true;
}

// Type S switches its flash lock through the programmer; types T and R take the
// flash-mode command and are waited for; any other type is still given the time
// a mode change takes, but answers that it did not take the command.
std::int32_t TestItem::SwitchFlashMode(bool on) {
  if (m_LumivaneDevice == nullptr) return kNotTaken;
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  const std::string type = device.ControllerType();
  if (type == "S") {
    if (!device.m_HidTouch) return flash::code::kRefused;
    flash::Flash programmer;
    return on ? programmer.UnlockFlash(*device.m_HidTouch) : programmer.LockFlash(*device.m_HidTouch);
  }
  const bool taken = type == "T" || type == "R";
  if (taken) device.ControllerSendCommand(device.m_HidTouch.get(), p::kCmdFlashMode, on ? 1 : 0);
  const bool reached = WaitForFlashMode(on);
  if (!taken) return kNotTaken;
  return reached ? kDone : kModeWaitTimedOut;
}

std::int32_t TestItem::MOD_EnableFlash() {
  trace("MOD_EnableFlash");
  return SwitchFlashMode(true);
}

std::int32_t TestItem::MOD_DisableFlash() {
  trace("MOD_DisableFlash");
  return SwitchFlashMode(false);
}

std::int32_t TestItem::MOD_EnableTouch() {
  trace("MOD_EnableTouch");
  return sendProtocolOneCommand(m_LumivaneDevice, p::kCmdStartTouch, 255);
}

std::int32_t TestItem::MOD_DisableTouch() {
  trace("MOD_DisableTouch");
  if (m_LumivaneDevice == nullptr || m_LumivaneDevice->ProtocolVersion() != 1) return kNotTaken;
  services::sleepMs(kCommandPauseMs);
  return kDone;
}

std::int32_t TestItem::MOD_EnableReport() {
  trace("MOD_EnableReport");
  return sendProtocolOneCommand(m_LumivaneDevice, p::kCmdDebugStream, 1);
}

std::int32_t TestItem::MOD_SetImageSrc(std::uint16_t source, bool remember) {
  trace("MOD_SetImageSrc");
  if (m_LumivaneDevice == nullptr) return kNotTaken;
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  const std::string type = device.ControllerType();
  if (type != "T" && type != "U" && type != "S") return kNotTaken;
  if (remember) device.set_currentImgSrc(source);
  device.ControllerSendCommand(device.m_HidTouch.get(), p::kCmdImageSource, source & 0xFF);
  services::sleepMs(kImageSourceSettleMs);
  return kDone;
}

std::int32_t TestItem::MOD_GetRawDataPreSetting(std::uint16_t source) {
  trace("MOD_GetRawDataPreSetting");
  if (m_LumivaneDevice == nullptr) return kNotTaken;
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  if (device.ControllerType() != "S") return kNotTaken;
  UsbHid::usbHidCommunication* touch = device.m_HidTouch.get();
  device.ControllerSendCommand(touch, p::kCmdImageSource, source & 0xFF);
  device.ControllerSendCommand(touch, p::kCmdDebugStream, 1);
  services::sleepMs(kImageSourceSettleMs);
  device.ControllerSendCommand(touch, p::kCmdDebugStream, 0);
  return kDone;
}

std::int32_t TestItem::MOD_SoftReset() {
  trace("MOD_SoftReset");
  if (m_LumivaneDevice == nullptr || m_LumivaneDevice->ProtocolVersion() != 1) return kNotTaken;
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  if (ShowsRecoveryIdentity(device)) {
    if (!device.m_HidTouch) return flash::code::kRefused;
    flash::Flash programmer;
    return programmer.EP0_HW_Reset(*device.m_HidTouch) ? kDone : flash::code::kRefused;
  }
  return device.ControllerSendCommand(device.m_HidTouch.get(), p::kCmdSoftReset, p::kSoftResetValue)
             ? kDone
             : flash::code::kRefused;
}

std::int32_t TestItem::MOD_RestartDevice() {
  trace("MOD_RestartDevice");
  return sendProtocolOneCommand(m_LumivaneDevice, p::kCmdCalibrate, 255);
}

bool TestItem::StartCalibration() {
  services::trace("TestItem::Calibration()");
  if (m_LumivaneDevice == nullptr) return false;
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  device.ControllerSendCommand(device.m_HidTouch.get(), p::kCmdCalibrate, 255);
  services::sleepMs(kCalibrationStartMs);
  int polls = 0;
  while (device.CalibrationOnGoing() != 0 && polls < 10) {
    ++polls;
    services::sleepMs(kCalibrationPollMs);
  }
  services::sleepMs(kCalibrationSettleMs);
  return polls < 10;
}

void TestItem::MOD_GetPhyParams(std::uint16_t& firstColumn, std::uint16_t& lastColumn,
                                std::uint16_t& firstRow, std::uint16_t& lastRow,
                                std::uint16_t& frameWidth, std::uint16_t& frameHeight) {
  trace("MOD_GetPhyParams");
  if (m_LumivaneDevice == nullptr) {
    throw parameters::ParameterError(parameters::ParameterError::kUnknownName,
                                     "no controller object to read the sensing window from");
  }
  const parameters::Parameters& model = m_LumivaneDevice->m_Parameters;
  const auto low16 = [&model](std::string_view name) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(model.get(name)) & 0xFFFF);
  };
  frameWidth = low16("Phy_Frmbuf_W");
  frameHeight = low16("Phy_Frmbuf_H");
  firstColumn = low16("Phy_X1");
  lastColumn = low16("Phy_Xn");
  firstRow = low16("Phy_Y1");
  lastRow = low16("Phy_Yn");
}

std::uint32_t TestItem::MOD_GetUInt32(std::uint16_t id) {
  trace("MOD_GetUInt32");
  return static_cast<std::uint32_t>(
      taggedValue(m_LumivaneDevice, id, std::numeric_limits<std::uint32_t>::max()));
}

std::uint16_t TestItem::MOD_GetUInt16(std::uint16_t id) {
  trace("MOD_GetUInt16");
  return static_cast<std::uint16_t>(
      taggedValue(m_LumivaneDevice, id, std::numeric_limits<std::uint16_t>::max()));
}

void TestItem::MOD_SetUInt16(std::uint16_t id, std::uint32_t value) {
  trace("MOD_SetUInt16");
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  storeTagged(m_LumivaneDevice, id, text);
}

void TestItem::MOD_SetInt16(std::uint16_t id, std::int32_t value) {
  trace("MOD_SetInt16");
  storeTagged(m_LumivaneDevice, id, std::to_string(value));
}

}  // namespace testprogram::testitem
