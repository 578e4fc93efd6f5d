#pragma once
// A touch interface of several top-level collections, as some controllers
// present theirs: a vendor collection beside the digitizer, on the one USB
// interface. The report descriptor is laid out by hand.

#include <cstdint>
#include <vector>

namespace sim {

// Col01 vendor (FF00/01): input 9 of 65 bytes, feature 0x0A of 270 bytes.
// Col02 touch screen (0D/04): input 1 of 62 bytes (the type S fixed form),
// feature 6 of 8 bytes, features 7, 8, 0x44, 0xF0, 0xF2 and 0xF3 of 64 bytes,
// output 0xF1 of 8 bytes.
// Taken as one interface it would read input 65, feature 270.
const std::vector<std::uint8_t>& touchWithVendorCollectionDescriptor();

// The revision whose "Col02" the touch interface rule takes.
inline constexpr std::uint16_t kCollectionProfileRevision = 0x1530;

}  // namespace sim
