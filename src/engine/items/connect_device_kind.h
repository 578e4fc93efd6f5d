#pragma once
// The reset kind's names and sub-types; it has no settings beyond the switches.

#include "engine/core/item_kind_description.h"

namespace testprogram::connect_device_kind {

inline constexpr SubTypeDescription kSubTypes[] = {
    {2, "Reset Device", "Reset Device is intended to send reboot command to device", "", 0, 0, 1002,
     "Reset Device"},
};

inline constexpr KindDescription kDescription{
    ItemKind::ConnectDevice, "ConnectDevice", {}, {}, kSubTypes};

}  // namespace testprogram::connect_device_kind
