/*
 * Holds the compile-time description of the ADC-level kind. One sub-type works with a low limit
 * and the other with a high limit, each with its own setting rows. NoiseTest looks up a row by
 * sub-type number and copies its names, limits and default parameters.
 */
#pragma once
// The ADC-level kind's names, sub-types and settings.

#include <string_view>

#include "engine_core/item_kind_description.h"

namespace testprogram::noise_test_kind {
using namespace rows;

// The limit is taken from the item's low limit, not from params. The other three rows use fields 0
// to 2, matching the three values of "0;0;0", so a new field needs a new default there.
inline constexpr ItemRow kMinimumRows[] = {
    limitRow("Low Limit", RowSource::LowLimit, "0", "65535", kWord),
    channelModeRow(0),
    switchField("Save Test Rawdata", 1),
    switchField("Mark Fail Area", 2),
};
inline constexpr ItemRow kMaximumRows[] = {
    limitRow("High Limit", RowSource::HighLimit, "0", "65535", kWord),
    channelModeRow(0),
    switchField("Save Test Dawdata", 1),
    switchField("Mark Fail Area", 2),
};

// fixedOnStore holds the limit a sub-type does not work with: high is 0 for the minimum, low is 0
// for the maximum.
inline constexpr SubTypeDescription kSubTypes[] = {
    {.subType = 0,
     .name = "ADC Level - Min",
     .description =
         "ADC level is intended to read raw data, and compute minimum value of each column's "
         "signal. Without touching the screen it gives the ADC level",
     .params = "0;0;0",
     .code = 4000,
     .displayName = "Noise Test - Min",
     .shownDefault = "0;0;0",
     .rows = kMinimumRows,
     .fixedOnStore = {.high = 0}},
    {.subType = 1,
     .name = "ADC Level - Max",
     .description =
         "ADC level is intended to read raw data, and compute maximum value of each column's "
         "signal. Without touching the screen it gives the ADC level",
     .params = "0;0;0",
     .code = 4001,
     .displayName = "Noise Test - Max",
     .shownDefault = "0;0;0",
     .rows = kMaximumRows,
     .fixedOnStore = {.low = 0}},
};

inline constexpr std::string_view kLegacyNames[] = {"NoiseTest_Adv"};

inline constexpr KindDescription kDescription{
    ItemKind::NoiseTest, "NoiseTest", kLegacyNames, {}, kSubTypes};

}  // namespace testprogram::noise_test_kind
