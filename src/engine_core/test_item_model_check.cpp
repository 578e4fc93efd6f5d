// The model check with which every kind begins its run: which controllers the
// station serves.

#include <string>

#include "device/controller/lumivane_device.h"
#include "engine_core/recovery_identity.h"
#include "engine_core/test_item.h"

namespace testprogram::testitem {
namespace {

bool attached(const std::unique_ptr<UsbHid::usbHidCommunication>& hid) {
  return hid && hid->deviceAttached.load();
}

}  // namespace

bool TestItem::CheckDevice() {
  bool met = false;
  if (m_LumivaneDevice != nullptr) {
    const lv_device::LumivaneDevice& device = *m_LumivaneDevice;
    const std::string type = device.ControllerType();
    const bool bootReady = device.DeviceBootReady();
    if (type == "T" || type == "R") {
      met = attached(device.m_HidCustom) && attached(device.m_HidTouch) && bootReady;
    } else if (type == "S" || type == "U") {
      met = attached(device.m_HidTouch) && bootReady;
    }
  }
  if (met) return true;
  m_Console += "No Lumivane device connected";
  m_Console += kLineBreak;
  m_TestState = t_TState::Error;
  return false;
}

std::int32_t TestItem::CheckModel() {
  if (m_LumivaneDevice != nullptr && ShowsRecoveryIdentity(*m_LumivaneDevice)) return kModelServed;
  if (!CheckDevice()) return kModelNoDevice;
  const std::string type = m_LumivaneDevice->ControllerType();
  if (type == "R" || type == "X") return kModelTypeRX;
  if (type == "U") return kModelTypeU;
  if (type == "T") return kModelTypeT;
  return kModelServed;
}

}  // namespace testprogram::testitem
