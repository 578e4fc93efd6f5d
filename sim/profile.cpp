/*
 * Looks up the basic simulated profiles by exact name and formats the hardware id of a composite
 * device's interface.
 */
#include "sim/profile.h"

#include <array>
#include <cstdio>

namespace sim {

std::optional<Profile> profileByName(std::string_view name) {
  struct Known {
    std::string_view name;
    char letter;
    int protocol;
  };
  static constexpr std::array<Known, 6> known{{{"S", 'S', 1},
                                               {"S2", 'S', 2},
                                               {"T", 'T', 1},
                                               {"U", 'U', 1},
                                               {"R", 'R', 1},
                                               {"X", 'X', 1}}};
  if (name.empty()) name = "S";
  for (const auto& k : known) {
    if (k.name == name) {
      // Only name, type letter and protocol come from the table; the ids, report lengths and
      // manufacturer keep the defaults of Profile.
      Profile p;
      p.name = std::string(k.name);
      p.typeLetter = k.letter;
      p.protocol = k.protocol;
      return p;
    }
  }
  return std::nullopt;
}

std::string compositeHardwareId(std::uint16_t vid, std::uint16_t pid, std::uint16_t rev,
                                int interfaceNumber) {
  char text[64];
  // Ids 0x29BD, 0x4101 and 0x0100 with interface 1 give HID\VID_29BD&PID_4101&REV_0100&MI_01. The
  // mask holds the interface to two digits.
  std::snprintf(text, sizeof text, "HID\\VID_%04X&PID_%04X&REV_%04X&MI_%02X", vid, pid, rev,
                static_cast<unsigned>(interfaceNumber & 0xFF));
  return text;
}

}  // namespace sim
