// The controller object's parameter-flash operation: the programmer does the
// work with the object's interfaces and type letter.
#include "device/controller/lumivane_device.h"

namespace lv_device {

std::int32_t LumivaneDevice::PFlashOperation(std::int32_t operation) {
  return m_Flash.PFlashOperation(operation, m_HidCustom.get(), m_HidTouch.get(), ControllerType());
}

}  // namespace lv_device
