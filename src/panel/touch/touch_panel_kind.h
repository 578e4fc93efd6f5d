#pragma once
// The touch-panel kind's names and sub-types.

#include "engine/core/item_kind_description.h"

namespace testprogram::touch_panel_kind {

inline constexpr SubTypeDescription kSubTypes[] = {
    {0, "Calibration", "Calibration is intended to calibration touch panel", "", 0, 0, 9000,
     "Calibration"},
    {1, "Show Touch Data", "Show Touch Data is intended to show touch finger information", "0", 1,
     0, 9001, "Show Touch Data"},
    {3, "Show Gaussian", "Show Gaussian is intended to show touch frame information", "", 15, 1,
     9003, "Show Gaussian"},
    {6, "Save Raw Data", "Save Raw Data is intended to save Raw Data of N frames to the CSV file",
     "0;0", 8, 0, 9006, "Save Raw Data"},
    {7, "Local Min Check", "Local Min Check is intended to check if the local minimal is ok",
     "8;100", 0, 0, 9007, "Local Min Check"},
    {8, "Remove Mask", "Remove Mask Data in flash", "", 0, 0, 9008, "Remove Mask"},
    {9, "Set Mask", "Set Mask Data in flash", "", 0, 0, 9009, "Set Mask"},
    // Five digits: the code is not 9011.
    {11, "Use Global Reference Image",
     "To speedup. Provide a reference image to be used in some test items.", "", 0, 0, 90011,
     "Use Global Reference Image"},
};

inline constexpr KindDescription kDescription{
    ItemKind::TouchPanel, "TouchPanel", {}, {}, kSubTypes};

}  // namespace testprogram::touch_panel_kind
