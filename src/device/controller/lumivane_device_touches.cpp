// Decoding the touch interface's latest input report.

#include <vector>

#include "device/controller/lumivane_device.h"
#include "device/controller/touch_decode.h"

namespace lv_device {

bool LumivaneDevice::ControllerGetTouches(TouchesContainer& container) {
  if (!m_HidTouch) return false;
  const std::string type = ControllerType();
  TouchLayout layout;
  layout.type = type;
  const std::int32_t inLen = m_HidTouch->getInBufLen();
  layout.inputLength = static_cast<std::uint16_t>(inLen > 0 && inLen <= 0xFFFF ? inLen : 0);
  layout.nTouchPerReport = m_NTouchPerReport;
  layout.nBytesTouch = m_NBytesTouch;
  layout.nTouchesMax = m_nTouchesMax;
  std::vector<std::uint8_t> report(layout.inputLength, 0);
  const TouchForm form = touchFormFor(type, layout.inputLength);
  if (form != TouchForm::None && form != TouchForm::Refused) {
    if (!m_HidTouch->read_bytes(report, layout.inputLength)) return false;
  }
  return decodeTouchReport(report, layout, container);
}

}  // namespace lv_device
