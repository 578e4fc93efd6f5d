#pragma once
// The bar-code kind's names, sub-type and settings.

#include "engine_core/item_kind_description.h"

namespace testprogram::bar_code_info_kind {
using namespace rows;

// The length the run asks for is the field itself, 0 when it is missing, however
// the grid limits what is typed.
inline constexpr ItemRow kBarCodeLength = fieldRow("Bar Code Length", 0, "1", "50", kAny);
inline constexpr ItemRow kUseCountdown = switchOnOne("Use Countdown", 1);

inline constexpr ItemRow kGetBarCodeRows[] = {kBarCodeLength, kUseCountdown};

inline constexpr SubTypeDescription kSubTypes[] = {
    {.subType = 0,
     .name = "Get BarCode",
     .description = "Get BarCode.",
     .params = "19;0",
     .high = 1,
     .code = 2200,
     .displayName = "Get BarCode",
     .shownDefault = "19;0",
     .rows = kGetBarCodeRows},
};

inline constexpr KindDescription kDescription{
    ItemKind::BarCodeInfo, "BarCodeInfo", {}, {}, kSubTypes};

}  // namespace testprogram::bar_code_info_kind
