/*
 * Holds the constant tables that describe the short-check kind to the item class and to whatever
 * shows or stores its settings. Each row array ties a label to the low limit, the high limit or a
 * numbered field of the semicolon-separated parameter string, counting from 0. Each sub-type entry
 * then joins one row array with its default parameters, limits and texts, and kDescription gathers
 * the entries for lookup by number. Row indexes and parameter strings must change together,
 * because a field is found by its position alone.
 */
#pragma once
// The short-check kind's names, sub-types and settings.

#include "engine_core/item_kind_description.h"

namespace testprogram::short_check_kind {
using namespace rows;

// Fields 0 to 14 match the fifteen values in the sub-type's params. With "1;0;0;90;..." field 3,
// the sample channel percentage, starts at 90. The _H and _T limits in fields 7 to 10 are
// parameters of their own, apart from the item's two limits, and all four start at 10.
inline constexpr ItemRow kStdRows[] = {
    limitRow("Low Limit(%)", RowSource::LowLimit, "10", "200", limited(10, 200)),
    limitRow("High Limit(%)", RowSource::HighLimit, "10", "200", limited(10, 200)),
    sampleSizeRow(0),
    channelModeRow(1),
    switchField("Show Result Matrix", 2),
    fieldRow("Sample Channel(%)", 3, "10", "100", replaced(10, 90, 100, 100)),
    switchField("Save Data to Log", 4),
    fieldRow("CS Head Lines", 5, "0", "24", atMost(24)),
    fieldRow("CS Tail Lines", 6, "0", "24", atMost(24)),
    fieldRow("Low Limit(%)_H", 7, "10", "200", atMost(200)),
    fieldRow("High Limit(%)_H", 8, "10", "200", atMost(200)),
    fieldRow("Low Limit(%)_T", 9, "10", "200", atMost(200)),
    fieldRow("High Limit(%)_T", 10, "10", "200", atMost(200)),
    switchField("Calibration(0:Disable 1:Enable)", 11),
    switchField("Double layer pin", 12),
    switchField("Save Test Rawdata", 13),
    switchField("Mark Fail Area", 14),
};
// Only the high limit has a row, since sub-type 1 pins the low limit to 0 both on show and on
// store. The default params set fields 6 to 9 to 10, 10, 25 and 10, while shownDefault holds 0 in
// those places, so the two strings are not interchangeable.
inline constexpr ItemRow kCdRows[] = {
    limitRow("High Limit", RowSource::HighLimit, "0", "65535", kWord),
    sampleSizeRow(0),
    channelModeRow(1),
    switchField("Show Result Matrix", 2),
    switchField("Save Data to Log", 3),
    fieldRow("CD Head Lines", 4, "0", "16", atMost(16)),
    fieldRow("CD Tail Lines", 5, "0", "16", atMost(16), 53),
    fieldRow("High Limit_H", 6, "0", "65535", atMost(65535)),
    fieldRow("High Limit_T", 7, "0", "65535", atMost(65535)),
    fieldRow("Edge_Diff", 8, "0", "100", atMost(100), 20),
    fieldRow("Edge_ratio", 9, "0", "100", atMost(100), 10),
    fieldRow("Boundary", 10, "0", "79", limited(0, 79)),
    switchField("Double layer pin", 11),
    switchField("Save Test Rawdata", 12),
    switchField("Mark Fail Area", 13),
};
// The two limit slots are not a low and high pair here: the low slot carries a percentage, 130 by
// default, and the high slot a raw-data bound, 65500 by default. Code that assumes both share one
// unit would misread this sub-type. There is no channel mode row, so the result matrix switch
// moves up to field 1.
inline constexpr ItemRow kCdDisablePinRows[] = {
    limitRow("Limit(%)", RowSource::LowLimit, "0", "200", limited(0, 200)),
    limitRow("Saturation Bound", RowSource::HighLimit, "0", "65535", kWord),
    sampleSizeRow(0),
    switchField("Show Result Matrix", 1),
    switchField("Save Data to Log", 2),
    fieldRow("Short Tolerance", 3, "0", "65535", kWord),
    switchField("Save Test Rawdata", 4),
    switchField("Mark Fail Area", 5),
};
// Field 0 names which of the two limits is the criterion: 0 stands for the absolute one in the low
// slot, 1 for the relative one in the high slot. The defaults are 1.5 and 130 with field 0 at 0,
// so the absolute limit is the one chosen. Sample size therefore sits in field 1, not in field 0
// as in the other arrays.
inline constexpr ItemRow kCsRatioRows[] = {
    numberRow("Absolute Limit", RowSource::LowLimit, "0.00", "10.00", limited(0, 10)),
    limitRow("Relative Limit(%)", RowSource::HighLimit, "0", "200", limited(0, 200)),
    fieldRow("Criteria Option(0:Absolute, 1:Relative)", 0, "0", "1", limited(0, 1)),
    sampleSizeRow(1),
    switchField("Show Result Matrix", 2),
    switchField("Save Data to Log", 3),
    switchField("Calibration(0:Disable 1:Enable)", 4),
    switchField("Double layer pin", 5),
    switchField("Save Test Rawdata", 6),
    switchField("Mark Fail Area", 7),
};
// No row reaches a limit, and the sub-type fixes both to 0 on show. The default "8;0;0;0" gives a
// sample size of 8 and a ratio of 0. Save Test Rawdata is field 3 here but field 13 in the
// standard check, so a field index means nothing without its sub-type.
inline constexpr ItemRow kCdMergeRows[] = {
    sampleSizeRow(0),
    switchField("Save Data to Log", 1),
    fieldRow("Ratio", 2, "0", "200", limited(0, 200)),
    switchField("Save Test Rawdata", 3),
};

// Every short check keeps the display name it was given.
inline constexpr SubTypeDescription kSubTypes[] = {
    {.subType = 0,
     .name = "Short Check - Std",
     .description =
         "Short Check test is intended to check bad contact on the CS pins. It reads many raw "
         "data frames, and compute the standard deviation of the data per column.",
     .params = "1;0;0;90;0;0;0;10;10;10;10;1;0;0;0",
     .code = 2100,
     .displayName = "Short Check - Std",
     .shownDefault = "0;0;0;90;0;0;0;10;10;10;10;1;0;0;0",
     .rows = kStdRows,
     .keepsDisplayName = true},
    {.subType = 1,
     .name = "Short Check - CD",
     .description =
         "Short Check test is intended to check bad contact on the CD pins. It reads many raw "
         "data frames, and compute the averaged of the data per column.",
     .params = "0;0;0;0;0;0;10;10;25;10;0;0;0;0",
     .high = 3000,
     .code = 2101,
     .displayName = "Short Check - CD",
     .shownDefault = "0;1;0;0;0;0;0;0;0;0;0;0;0;0",
     .rows = kCdRows,
     .fixedOnShow = {.low = 0},
     .fixedOnStore = {.low = 0},
     .keepsDisplayName = true},
    {.subType = 2,
     .name = "Short Check - CD use Disable Pin",
     .description =
         "Short Check test is intended to check bad contact on the CD pins use Disable Pin. It "
         "reads many raw data frames, and compute the averaged of the data per Enable column.",
     .params = "1;0;0;0;0;0",
     .low = 130,
     .high = 65500,
     .code = 2102,
     .displayName = "Short Test - CD use Disable Pin",
     .shownDefault = "0;0;0;0;0;0",
     .rows = kCdDisablePinRows,
     .keepsDisplayName = true},
    {.subType = 3,
     .name = "Short Check - CS use Disable Pin(Ratio)",
     .description =
         "Short Check test is intended to check bad contact on the CS pins use Disable Pin. It "
         "reads many raw data frames, and compute the averaged of the data per Enable column. And "
         "use ratio between original raw data and raw data use disable pin to do shortcheck.",
     .params = "0;0;0;0;1;0;0;0",
     .low = 1.5,
     .high = 130,
     .code = 2103,
     .displayName = "Short Test - CS use Disable Pin(Ratio)",
     .shownDefault = "0;0;0;0;1;0;0;0",
     .rows = kCsRatioRows,
     .keepsDisplayName = true},
    {.subType = 5,
     .name = "Short Check - CD use Disable Pin Merge",
     .description =
         "Short Check test is intended to check bad contact on the CD pins use Disable Pin Merge. "
         "It reads many raw data frames, and compares rawdata by merging disable pin rawdata.",
     .params = "8;0;0;0",
     .code = 2105,
     .displayName = "Short Test - CD use Disable Pin Merge",
     .shownDefault = "8;0;0;0",
     .rows = kCdMergeRows,
     .fixedOnShow = {.low = 0, .high = 0},
     .keepsDisplayName = true},
};

// Sub-type numbers run 0, 1, 2, 3, 5, so an entry must be found by its subType value and not by
// its place in the array. Each code is 2100 plus that number, which makes the last one 2105
// although it is the fifth entry.
inline constexpr KindDescription kDescription{
    ItemKind::ShortCheck, "ShortCheck", {}, {}, kSubTypes};

}  // namespace testprogram::short_check_kind
