#pragma once
// Decoding of the touch interface's input reports into a contact container.

#include <cstdint>
#include <span>
#include <string_view>

#include "device/controller/touches.h"

namespace lv_device {

enum class TouchForm {
  None,     // input length 0: nothing to decode
  Fixed62,  // types T, U and S: ten contacts of 6 bytes, count at byte 61
  Fixed82,  // types T and U: ten contacts of 8 bytes with time, count at byte 81
  Generic,  // report id 1, NTouchPerReport contacts of 5 bytes
  Refused,  // types R, X and unknown
};

struct TouchLayout {
  std::string_view type;            // controller type letter
  std::uint16_t inputLength = 0;    // of the touch interface
  std::int32_t nTouchPerReport = 10;
  std::uint8_t nBytesTouch = 5;
  std::uint8_t nTouchesMax = 10;
};

TouchForm touchFormFor(std::string_view type, std::uint16_t inputLength);

// Clears the container's first nTouchesMax slots and decodes `report` (the
// input-length bytes of the latest report). False when nothing was decoded:
// wrong form or id, a contact number above nTouchesMax, a count or offset
// beyond the report, or a container below the capacity rule.
bool decodeTouchReport(std::span<const std::uint8_t> report, const TouchLayout& layout,
                       TouchesContainer& container);

}  // namespace lv_device
