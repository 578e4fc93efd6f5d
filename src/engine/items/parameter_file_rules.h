#pragma once
// The parameter-file item's rules that do not talk to the controller: which
// firmware takes the new-way sequence and where a parameter file named in a
// program lies.

#include <cstdint>
#include <string>
#include <string_view>

namespace testprogram::testitem {

// Family digit 8 up to revision 374, or family digit 2 up to revision 375.
bool IsNewWayFirmware(std::uint32_t firmwareId);

// The one rule for both sequences, so that the same text names the same file
// whatever the firmware: the items' rule, ResolveItemPath.
std::string ParameterFilePath(std::string_view name);

}  // namespace testprogram::testitem
