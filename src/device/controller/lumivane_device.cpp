/*
 * Creates the touch and custom HID interfaces along with the device object and holds its small
 * helpers: attachment tests, the firmware text and the emptying of parameter tables.
 */
#include "device/controller/lumivane_device.h"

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
  return m_HidTouch && m_HidTouch->isDeviceAttached();
}

bool LumivaneDevice::customAttached() const {
  return m_HidCustom && m_HidCustom->isDeviceAttached();
}

// Empties the legacy table and the random-access list; m_HeadedParameters keeps its contents.
void LumivaneDevice::clearParameters() {
  if (!m_Parameters.isEmpty()) m_Parameters.clear();
  m_RandomAccessParameters.clear();
}

}  // namespace lv_device
