#pragma once
// The ADC-level kind's names and sub-types.

#include <string_view>

#include "engine/core/item_kind_description.h"

namespace testprogram::noise_test_kind {

inline constexpr SubTypeDescription kSubTypes[] = {
    {0, "ADC Level - Min",
     "ADC level is intended to read raw data, and compute minimum value of each column's "
     "signal. Without touching the screen it gives the ADC level",
     "0;0;0", 0, 0, 4000, "Noise Test - Min"},
    {1, "ADC Level - Max",
     "ADC level is intended to read raw data, and compute maximum value of each column's "
     "signal. Without touching the screen it gives the ADC level",
     "0;0;0", 0, 0, 4001, "Noise Test - Max"},
};

inline constexpr std::string_view kLegacyNames[] = {"NoiseTest_Adv"};

inline constexpr KindDescription kDescription{
    ItemKind::NoiseTest, "NoiseTest", kLegacyNames, {}, kSubTypes};

}  // namespace testprogram::noise_test_kind
