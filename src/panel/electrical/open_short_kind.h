#pragma once
// The open/short kind's names and sub-type.

#include <string_view>

#include "engine/core/item_kind_description.h"

namespace testprogram::open_short_kind {

inline constexpr SubTypeDescription kSubTypes[] = {
    {0, "Open Short - Avg",
     "Open Short test is intended to check bad contact on the CS and CD pins. It reads many raw "
     "data frames, and compute the average of the data per row and per column.",
     "8;0;0;0;0", 0, 0, 3000, "Open Short - Avg"},
};

inline constexpr std::string_view kLegacyNames[] = {"OpenShort_Adv", "OpenShort_Cell"};

inline constexpr KindDescription kDescription{
    ItemKind::OpenShort, "OpenShort", kLegacyNames, {}, kSubTypes};

}  // namespace testprogram::open_short_kind
