#pragma once
// The reset kind's names and sub-types; it has no settings beyond the switches.

#include "engine_core/item_kind_description.h"

namespace testprogram::connect_device_kind {

inline constexpr SubTypeDescription kSubTypes[] = {
    {.subType = 2,
     .name = "Reset Device",
     .description = "Reset Device is intended to send reboot command to device",
     .high = 1,
     .code = 1002,
     .displayName = "Reset Device",
     .fixedOnStore = {.low = 0, .high = 0, .params = "0"}},
};

inline constexpr KindDescription kDescription{
    ItemKind::ConnectDevice, "ConnectDevice", {}, {}, kSubTypes};

}  // namespace testprogram::connect_device_kind
