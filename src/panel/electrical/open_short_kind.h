/*
 * Holds the compile-time description of the open/short kind: one sub-type, its default parameters
 * and setting rows, and the legacy names.
 */
#pragma once
// The open/short kind's names, sub-type and settings.

#include <string_view>

#include "engine_core/item_kind_description.h"

namespace testprogram::open_short_kind {
using namespace rows;

// Has its own name because OpenShort also hands it to FieldInt to read the frame count, the
// leading 8 of "8;0;0;0;0".
inline constexpr ItemRow kSampleSize = sampleSizeRow(0);

inline constexpr ItemRow kAverageRows[] = {
    limitRow("Low Limit", RowSource::LowLimit, "0", "65535", kWord),
    limitRow("High Limit", RowSource::HighLimit, "0", "65535", kWord),
    kSampleSize,
    channelModeRow(1),
    switchField("Show Result Matrix", 2),
    switchField("Save Test Rawdata", 3),
    switchField("Mark Fail Area", 4),
};

// No low or high is given, so the limits OpenShort copies from this row are the defaults of
// SubTypeDescription.
inline constexpr SubTypeDescription kSubTypes[] = {
    {.subType = 0,
     .name = "Open Short - Avg",
     .description =
         "Open Short test is intended to check bad contact on the CS and CD pins. It reads many "
         "raw data frames, and compute the average of the data per row and per column.",
     .params = "8;0;0;0;0",
     .code = 3000,
     .displayName = "Open Short - Avg",
     .shownDefault = "8;0;0;0;0",
     .rows = kAverageRows},
};

inline constexpr std::string_view kLegacyNames[] = {"OpenShort_Adv", "OpenShort_Cell"};

inline constexpr KindDescription kDescription{
    ItemKind::OpenShort, "OpenShort", kLegacyNames, {}, kSubTypes};

}  // namespace testprogram::open_short_kind
