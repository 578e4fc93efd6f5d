#pragma once
// The panel-shift kind's names and sub-types. A sub-type it does not
// name measures, applies and writes to flash under the kind's own name.

#include "engine/core/item_kind_description.h"

namespace testprogram::panel_shift_kind {

inline constexpr SubTypeDescription kSubTypes[] = {
    {0, "Measure Spots",
     "Measure Spots test is intended to measure a possible shift between the display panel "
     "and the touch panel. Results will be displayed, and written to the device RAM.",
     "0;0", 0, 0, 1101, "Measure Spots"},
    {1, "Measure Edge Corner",
     "Measure Edge Corner test is intended to compute four edge corner between the display "
     "panel and the touch panel. Results will be displayed, and written to the device RAM.",
     "0;0", 0, 0, 1102, "Measure Edge Corner"},
    {2, "Inverse Edge Corner",
     "Inverse Edge Corner test is intended to inverse CALIBRATION_A[n], CALIBRATION_B[n] to "
     "four edge corner values.",
     "0;0", 0, 0, 1103, "Inverse Edge Corner"},
};

// Any other sub-type.
inline constexpr SubTypeDescription kMeasureApplyAndWrite{
    3, "Panel Shift",
    "Panel Shift test is intended to measure a possible shift between the display panel and "
    "the touch panel. Results will be displayed, written to the device RAM, and in the flash.",
    "0;0"};

inline constexpr KindDescription kDescription{
    ItemKind::PanelShift, "PanelShift", {}, {}, kSubTypes};

}  // namespace testprogram::panel_shift_kind
