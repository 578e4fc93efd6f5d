/*
 * Holds the compile-time table that describes the line-to-line kind: its one sub-type, the default
 * limit and parameters, and the setting rows.
 */
#pragma once
// The line-to-line kind's names, sub-type and settings.

#include "engine_core/item_kind_description.h"

namespace testprogram::line_to_line_kind {
using namespace rows;

// The number given to a row is its field in the semicolon-separated params: in "1;0;0;0" field 0
// is the sample size, 1.
inline constexpr ItemRow kAverageDiffRows[] = {
    limitRow("Diff", RowSource::LowLimit, "0", "65535", kWord),
    sampleSizeRow(0),
    channelModeRow(1),
    switchField("Save Data to Log", 2),
    switchField("Save Test Rawdata", 3),
};

inline constexpr SubTypeDescription kSubTypes[] = {
    {.subType = 0,
     .name = "LineToLine - CD average diff",
     .description = "LineToLine - CD average diff.",
     .params = "1;0;0;0",
     .low = 3000,
     .code = 3300,
     .displayName = "LineToLine - CD average diff",
     .shownDefault = "1;0;0;0",
     .rows = kAverageDiffRows},
};

inline constexpr KindDescription kDescription{
    ItemKind::LineToLine, "LineToLine", {}, {}, kSubTypes};

}  // namespace testprogram::line_to_line_kind
