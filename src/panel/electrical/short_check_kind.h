#pragma once
// The short-check kind's names and sub-types.

#include "engine/core/item_kind_description.h"

namespace testprogram::short_check_kind {

inline constexpr SubTypeDescription kSubTypes[] = {
    {0, "Short Check - Std",
     "Short Check test is intended to check bad contact on the CS pins. It reads many raw data "
     "frames, and compute the standard deviation of the data per column.",
     "1;0;0;90;0;0;0;10;10;10;10;1;0;0;0", 0, 0, 2100, "Short Check - Std"},
    {1, "Short Check - CD",
     "Short Check test is intended to check bad contact on the CD pins. It reads many raw data "
     "frames, and compute the averaged of the data per column.",
     "0;0;0;0;0;0;10;10;25;10;0;0;0;0", 0, 3000, 2101, "Short Check - CD"},
    {2, "Short Check - CD use Disable Pin",
     "Short Check test is intended to check bad contact on the CD pins use Disable Pin. It reads "
     "many raw data frames, and compute the averaged of the data per Enable column.",
     "1;0;0;0;0;0", 130, 65500, 2102, "Short Test - CD use Disable Pin"},
    {3, "Short Check - CS use Disable Pin(Ratio)",
     "Short Check test is intended to check bad contact on the CS pins use Disable Pin. It reads "
     "many raw data frames, and compute the averaged of the data per Enable column. And use ratio "
     "between original raw data and raw data use disable pin to do shortcheck.",
     "0;0;0;0;1;0;0;0", 1.5, 130, 2103, "Short Test - CS use Disable Pin(Ratio)"},
    {5, "Short Check - CD use Disable Pin Merge",
     "Short Check test is intended to check bad contact on the CD pins use Disable Pin Merge. It "
     "reads many raw data frames, and compares rawdata by merging disable pin rawdata.",
     "8;0;0;0", 0, 0, 2105, "Short Test - CD use Disable Pin Merge"},
};

inline constexpr KindDescription kDescription{
    ItemKind::ShortCheck, "ShortCheck", {}, {}, kSubTypes};

}  // namespace testprogram::short_check_kind
