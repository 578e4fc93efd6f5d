/*
 * Decides from the firmware ID which update sequence applies, and maps a parameter file name to
 * its path.
 */
#include "engine/items/parameter_file_rules.h"

#include "engine/core/text_functions.h"
#include "platform/paths.h"

namespace testprogram::testitem {

bool IsNewWayFirmware(std::uint32_t firmwareId) {
  // 0x13308176 gives family 8 and revision 0x176, which is 374 and still accepted; 0x13308177 is
  // not.
  const std::uint32_t family = (firmwareId >> 12) & 0xF;
  const std::uint32_t revision = firmwareId & 0xFFF;
  return (family == 8 && revision <= 374) || (family == 2 && revision <= 375);
}

std::string ParameterFilePath(std::string_view name) {
  if (name.find(':') != std::string_view::npos) return AppendCurrentPath(name);
  std::string mapped = platform::fromWindowsName(name);
  if (name.starts_with('/')) return mapped;
  // A name such as "conf\x.xml" gets its separator, as "\conf\x.xml" has one.
  const std::size_t first = mapped.find_first_not_of('/');
  // A name made up of separators alone becomes empty.
  mapped.erase(0, first == std::string::npos ? mapped.size() : first);
  return GetCurrentPath() + "/" + mapped;
}

}  // namespace testprogram::testitem
