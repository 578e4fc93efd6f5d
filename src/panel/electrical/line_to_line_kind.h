#pragma once
// The line-to-line kind's names and sub-type.

#include "engine/core/item_kind_description.h"

namespace testprogram::line_to_line_kind {

inline constexpr SubTypeDescription kSubTypes[] = {
    {0, "LineToLine - CD average diff", "LineToLine - CD average diff.", "1;0;0;0", 3000, 0, 3300,
     "LineToLine - CD average diff"},
};

inline constexpr KindDescription kDescription{
    ItemKind::LineToLine, "LineToLine", {}, {}, kSubTypes};

}  // namespace testprogram::line_to_line_kind
