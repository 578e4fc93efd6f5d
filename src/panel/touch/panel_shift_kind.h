/*
 * Supplies the settings and texts of the panel-shift kind as constants. The listed sub-types carry
 * rows for the settings, while a separate description outside the list stands ready for any other
 * number. The item class does the choosing: it looks in the list first and takes the separate one
 * when that gives null.
 */
#pragma once
// The panel-shift kind's names, sub-types and settings. A sub-type it does not
// name measures, applies and writes to flash under the kind's own name.

#include "engine_core/item_kind_description.h"

namespace testprogram::panel_shift_kind {
using namespace rows;

// Both limits are distances in millimetres, and the default "0;0" selects three spots and no
// preparation time.
inline constexpr ItemRow kMeasureSpotsRows[] = {
    millimetreRow("Low Limit(mm)", RowSource::LowLimit),
    millimetreRow("Hight Limit(mm)", RowSource::HighLimit),
    fieldRow("Measure Spots(0:3, 1:5, 2:9)", 0, "0", "2", kAny),
    fieldRow("Prepare Time(sec)", 1, "0", "100", kAny),
};
// Field 0 is text and field 1 a switch, so the parameter string is not purely numeric in this
// sub-type.
inline constexpr ItemRow kMeasureEdgeCornerRows[] = {
    millimetreRow("Low Limit(mm)", RowSource::LowLimit),
    millimetreRow("Hight Limit(mm)", RowSource::HighLimit),
    textField("Auto Load TXT File", 0, "txt", "-"),
    {"Sensor Edge Expansion 2mm", RowSource::Field, 1, "False", "True",
     RowDisplay::SwitchExactlyOne, kAny, 0},
};
// The switch is kept in the low limit, not in a parameter field. That leaves the high limit and
// the parameters free to be pinned to 0 and "0" on show and on store.
inline constexpr ItemRow kInverseEdgeCornerRows[] = {
    switchRow("Sensor Edge Expansion 2mm", RowSource::LowLimit),
};

// The inverse edge corner keeps no high limit and no parameters of its own.
inline constexpr FixedValues kInverseFixes{.high = 0, .params = "0"};

// Codes start at 1101 for sub-type 0, so each is 1101 plus the number.
inline constexpr SubTypeDescription kSubTypes[] = {
    {.subType = 0,
     .name = "Measure Spots",
     .description =
         "Measure Spots test is intended to measure a possible shift between the display panel "
         "and the touch panel. Results will be displayed, and written to the device RAM.",
     .params = "0;0",
     .code = 1101,
     .displayName = "Measure Spots",
     .rows = kMeasureSpotsRows},
    {.subType = 1,
     .name = "Measure Edge Corner",
     .description =
         "Measure Edge Corner test is intended to compute four edge corner between the display "
         "panel and the touch panel. Results will be displayed, and written to the device RAM.",
     .params = "0;0",
     .code = 1102,
     .displayName = "Measure Edge Corner",
     .rows = kMeasureEdgeCornerRows},
    {.subType = 2,
     .name = "Inverse Edge Corner",
     .description =
         "Inverse Edge Corner test is intended to inverse CALIBRATION_A[n], CALIBRATION_B[n] to "
         "four edge corner values.",
     .params = "0;0",
     .code = 1103,
     .displayName = "Inverse Edge Corner",
     .rows = kInverseEdgeCornerRows,
     .fixedOnShow = kInverseFixes,
     .fixedOnStore = kInverseFixes},
};

// Any other sub-type.
inline constexpr SubTypeDescription kMeasureApplyAndWrite{
    3, "Panel Shift",
    "Panel Shift test is intended to measure a possible shift between the display panel and "
    "the touch panel. Results will be displayed, written to the device RAM, and in the flash.",
    "0;0"};

// The fallback description is deliberately absent from this list, so looking up its number 3 gives
// null like any unknown one.
inline constexpr KindDescription kDescription{
    ItemKind::PanelShift, "PanelShift", {}, {}, kSubTypes};

}  // namespace testprogram::panel_shift_kind
