#include "device/controller/lumivane_device.h"

#include <algorithm>
#include <cctype>

#include "device/controller/controller_protocol.h"
#include "device/controller/identity_rules.h"

namespace lv_device {

LumivaneDevice::LumivaneDevice()
    : m_HidTouch(std::make_unique<UsbHid::usbHidCommunication>(0, 2, 8, 65, 0)),
      m_HidCustom(std::make_unique<UsbHid::usbHidCommunication>(1, 2, 1531, 65, 0)) {}

LumivaneDevice::~LumivaneDevice() = default;

std::string LumivaneDevice::fwIdString() const {
  return firmwareIdText(m_firmwareId.load(), m_isISPMode.load());
}

bool LumivaneDevice::touchAttached() const {
  return m_HidTouch && m_HidTouch->deviceAttached.load();
}

bool LumivaneDevice::customAttached() const {
  return m_HidCustom && m_HidCustom->deviceAttached.load();
}

void LumivaneDevice::readDeviceID() {}
void LumivaneDevice::readFeatureReport() {}
bool LumivaneDevice::GetPlatformIDFromFlash(std::span<std::uint8_t, 8>) { return false; }

std::int32_t LumivaneDevice::Vnd_Check_HashCode() { return 0; }
void LumivaneDevice::closeDevice() {}
void LumivaneDevice::openRandomAccessParameters() {
  if (!m_HidParams) m_HidParams = std::make_unique<UsbHid::usbHidCommunication>(0, 2, 8, 65, 2);
}
void LumivaneDevice::closeRandomAccessParameters() {}

void LumivaneDevice::clearParameters() {
  if (!m_Parameters.isEmpty()) m_Parameters.clear();
}

void LumivaneDevice::ControllerSendCommand(UsbHid::usbHidCommunication*, std::uint8_t,
                                           std::uint16_t) {}
bool LumivaneDevice::ControllerUpdateStatus() { return false; }
std::int16_t LumivaneDevice::CalibrationOnGoing() { return -1; }
std::int16_t LumivaneDevice::IsInFlashMode() { return -1; }
std::vector<std::uint8_t> LumivaneDevice::ControllerGetBuffer(bool& ok) {
  ok = false;
  return {};
}
void LumivaneDevice::ControllerStartDebugInterface() {}
void LumivaneDevice::ControllerStopDebugInterface() {}
void LumivaneDevice::ControllerStartDebugInterface_RQ() {}
void LumivaneDevice::ControllerStopDebugInterface_RQ() {}
void LumivaneDevice::openThread() {}
void LumivaneDevice::closeThread() {}
bool LumivaneDevice::ControllerGetTouches(TouchesContainer&) { return false; }
ResizeResult LumivaneDevice::ResizeArrays() { return ResizeResult::Done; }
bool LumivaneDevice::updateImageData() { return false; }
bool LumivaneDevice::ControllerGetImg(std::span<std::uint16_t>, bool) { return false; }
bool LumivaneDevice::ControllerGetImg(std::span<std::uint16_t>) { return false; }

}  // namespace lv_device
