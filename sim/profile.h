#pragma once
// The simulated controller's profiles: which controller type it plays and the
// USB identity and report lengths of its two interfaces.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hid/host.h"

namespace sim {

// Demo identity of the simulated controller (not a real product's ids).
inline constexpr std::uint16_t kDemoVendorId = 0x29BD;
inline constexpr std::uint16_t kDemoProductId = 0x4101;
inline constexpr std::uint16_t kDemoRevision = 0x0100;

struct Profile {
  std::string name = "S";  // S (type S, protocol 1), S2, T, U, R, X
  char typeLetter = 'S';
  int protocol = 1;
  std::uint16_t vendorId = kDemoVendorId;
  std::uint16_t productId = kDemoProductId;
  std::uint16_t revision = kDemoRevision;
  hid::Capabilities touch{65, 8, 64};
  hid::Capabilities vendor{65, 1531, 64};
  // When set, the touch interface has several top-level collections, which
  // this descriptor lays out.
  std::vector<std::uint8_t> touchDescriptor;
  std::string manufacturer = "Lumivane";
};

// The profile of that name; empty text gives type S. nullopt for an unknown name.
std::optional<Profile> profileByName(std::string_view name);

// "HID\VID_xxxx&PID_xxxx&REV_xxxx&MI_nn", as the search sees a composite device.
std::string compositeHardwareId(std::uint16_t vid, std::uint16_t pid, std::uint16_t rev,
                                int interfaceNumber);

}  // namespace sim
