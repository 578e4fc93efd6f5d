#pragma once
// The bar-code kind's names and sub-type.

#include "engine/core/item_kind_description.h"

namespace testprogram::bar_code_info_kind {

inline constexpr SubTypeDescription kSubTypes[] = {
    {0, "Get BarCode", "Get BarCode.", "19;0", 0, 0, 2200, "Get BarCode"},
};

inline constexpr KindDescription kDescription{
    ItemKind::BarCodeInfo, "BarCodeInfo", {}, {}, kSubTypes};

}  // namespace testprogram::bar_code_info_kind
