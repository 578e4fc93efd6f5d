#pragma once
// The line-to-line kind's names, sub-type and settings.

#include "engine/core/item_kind_description.h"

namespace testprogram::line_to_line_kind {
using namespace rows;

inline constexpr ItemRow kAverageDiffRows[] = {
    limitRow("Diff", RowSource::LowLimit, "0", "65535", kWord),
    sampleSizeRow(0),
    channelModeRow(1),
    switchField("Save Data to Log", 2),
    switchField("Save Test Rawdata", 3),
};

inline constexpr SubTypeDescription kSubTypes[] = {
    {0, "LineToLine - CD average diff", "LineToLine - CD average diff.", "1;0;0;0", 3000, 0, 3300,
     "LineToLine - CD average diff", "1;0;0;0", kAverageDiffRows},
};

inline constexpr KindDescription kDescription{
    ItemKind::LineToLine, "LineToLine", {}, {}, kSubTypes};

}  // namespace testprogram::line_to_line_kind
