#include "engine/items/parameter_file_rules.h"

#include "engine_core/text_functions.h"

namespace testprogram::testitem {

bool IsNewWayFirmware(std::uint32_t firmwareId) {
  // 0x13308176 gives family 8 and revision 0x176, which is 374 and still accepted; 0x13308177 is
  // not.
  const std::uint32_t family = (firmwareId >> 12) & 0xF;
  const std::uint32_t revision = firmwareId & 0xFFF;
  return (family == 8 && revision <= 374) || (family == 2 && revision <= 375);
}

std::string ParameterFilePath(std::string_view name) { return ResolveItemPath(name); }

}  // namespace testprogram::testitem
