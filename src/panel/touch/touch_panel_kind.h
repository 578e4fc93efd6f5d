/*
 * Describes the touch-panel kind as compile-time tables and does no work itself. Each row array
 * names the settings of one sub-type and where their values are kept: in the low limit, the high
 * limit or the parameter string. kSubTypes joins those arrays to codes, texts and defaults, and
 * kDescription ties the list to ItemKind::TouchPanel. Rows and defaults must agree, since a field
 * number in a row picks its value out of the sub-type's params text.
 */
#pragma once
// The touch-panel kind's names, sub-types and settings.

#include "engine_core/item_kind_description.h"

namespace testprogram::touch_panel_kind {
using namespace rows;

// Shared by the touch-data and Gaussian rows, so a change here alters both; the choice is kept in
// the high limit.
inline constexpr ItemRow kSampling =
    numberRow("Sampling (0:None, 1:Avg, 2:StdDev)", RowSource::HighLimit, "0", "2", kAny);
// The editor shows a missing threshold as 0; the kind reads it as 100 %.
inline constexpr ItemRow kLocalMinThreshold = fieldRow("Theshold %", 1, "10", "200", kAny);

inline constexpr ItemRow kCalibrationRows[] = {
    switchRow("Ctrl AUTOCAL_GEN_CONF", RowSource::LowLimit),
    switchRow("Feedback To 0x060C", RowSource::HighLimit),
};
inline constexpr ItemRow kShowTouchDataRows[] = {
    switchRow("Jet Color Display", RowSource::LowLimit),
    kSampling,
    wholeText("Display (0:Absolute, 1:Relative)", "0", "1"),
};
// The time-out and the checks use fields 0 to 4 of the parameter string, and sampling uses the
// high limit. No row offers the low limit, which the sub-type fixes at 15 on store.
inline constexpr ItemRow kShowGaussianRows[] = {
    kSampling,
    fieldRow("Timeout Exit (0:Off)", 0, "0", "60", kAny),
    fieldRow("Check Max. Value (0:Off)", 1, "0", "80000", kAny),
    fieldRow("Check Min. Value (0:Off)", 2, "0", "80000", kAny),
    fieldRow("Check Avg. Value (0:Off)", 3, "0", "80000", kAny),
    fieldRow("Check StdDev. Value (0:Off)", 4, "0", "80000", kAny),
};
inline constexpr ItemRow kSaveRawDataRows[] = {
    limitRow("Frame Count", RowSource::LowLimit, "1", "16", kAny),
    limitRow("Type (0:Raw, 1:Proc, 2:Ref)", RowSource::HighLimit, "0", "2", kAny),
    textField("Title of File Name", 0, "-", "-"),
    fieldRow("Save Data Option (0: csv, 1: xlsx, 2: both)", 1, "0", "2", limited(0, 2)),
};
// Field numbers count from 0: the default "8;100" gives a Ref Count of 8 and a threshold of 100.
inline constexpr ItemRow kLocalMinCheckRows[] = {
    fieldRow("Ref Count", 0, "1", "32", kAny),
    kLocalMinThreshold,
};

// Sub-type numbers have gaps, so an entry's place in the array is not its number: sub-type 7
// stands at index 4.
inline constexpr SubTypeDescription kSubTypes[] = {
    {.subType = 0,
     .name = "Calibration",
     .description = "Calibration is intended to calibration touch panel",
     .code = 9000,
     .displayName = "Calibration",
     .rows = kCalibrationRows,
     .fixedOnStore = {.params = "0"}},
    {.subType = 1,
     .name = "Show Touch Data",
     .description = "Show Touch Data is intended to show touch finger information",
     .params = "0",
     .low = 1,
     .code = 9001,
     .displayName = "Show Touch Data",
     .shownDefault = "0",
     .rows = kShowTouchDataRows},
    {.subType = 3,
     .name = "Show Gaussian",
     .description = "Show Gaussian is intended to show touch frame information",
     .low = 15,
     .high = 1,
     .code = 9003,
     .displayName = "Show Gaussian",
     .rows = kShowGaussianRows,
     .fixedOnStore = {.low = 15}},
    {.subType = 6,
     .name = "Save Raw Data",
     .description = "Save Raw Data is intended to save Raw Data of N frames to the CSV file",
     .params = "0;0",
     .low = 8,
     .code = 9006,
     .displayName = "Save Raw Data",
     .shownDefault = "0;0",
     .rows = kSaveRawDataRows},
    {.subType = 7,
     .name = "Local Min Check",
     .description = "Local Min Check is intended to check if the local minimal is ok",
     .params = "8;100",
     .code = 9007,
     .displayName = "Local Min Check",
     .rows = kLocalMinCheckRows,
     .fixedOnStore = {.low = 15, .high = 1}},
    {.subType = 8,
     .name = "Remove Mask",
     .description = "Remove Mask Data in flash",
     .code = 9008,
     .displayName = "Remove Mask"},
    {.subType = 9,
     .name = "Set Mask",
     .description = "Set Mask Data in flash",
     .code = 9009,
     .displayName = "Set Mask"},
    // Five digits: the code is not 9011.
    {.subType = 11,
     .name = "Use Global Reference Image",
     .description = "To speedup. Provide a reference image to be used in some test items.",
     .code = 90011,
     .displayName = "Use Global Reference Image"},
};

// Filled by position: the two empty braces keep kSubTypes in the fifth place.
inline constexpr KindDescription kDescription{
    ItemKind::TouchPanel, "TouchPanel", {}, {}, kSubTypes};

}  // namespace testprogram::touch_panel_kind
