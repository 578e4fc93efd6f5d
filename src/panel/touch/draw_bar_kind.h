#pragma once
// The drawing kind's names and sub-types.

#include "engine/core/item_kind_description.h"

namespace testprogram::draw_bar_kind {

// The description of each is its name and a sentence the kind adds.
inline constexpr SubTypeDescription kSubTypes[] = {
    {0, "Draw Test", "", "", 5, 5, 7000, "Draw Test"},
    {1, "Draw Frame/Cross Advanced Test", "", "", 5, 5, 7001, "Draw Frame/Cross Advanced Test"},
    {2, "Draw Frame/Cross Simple Test", "", "", 5, 5, 7002, "Draw Frame/Cross Simple Test"},
    {3, "Four Points Test", "", "", 5, 5, 7003, "Four Points Test"},
    {4, "Ten Fingers Test", "", "", 5, 5, 7004, "Ten Touches Test"},
};

inline constexpr KindDescription kDescription{ItemKind::DrawBar, "DrawBar", {}, {}, kSubTypes};

}  // namespace testprogram::draw_bar_kind
