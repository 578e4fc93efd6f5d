#pragma once
// Which controller firmware runs its local-minimum check itself (the mask-set
// mode): the run engine's pre-test and the touch-panel item must agree on it.

#include <cstdint>

namespace testprogram {

// Revision (firmware id AND 0xFFF) 375 or above, except 2418.
inline bool IsCurrentFirmware(std::uint32_t firmwareId) {
  const std::uint32_t revision = firmwareId & 0xFFF;
  return revision >= 375 && revision != 2418;
}

}  // namespace testprogram
