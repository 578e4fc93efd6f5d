#pragma once
// The touch-panel kind's names, sub-types and settings.

#include "engine/core/item_kind_description.h"

namespace testprogram::touch_panel_kind {
using namespace rows;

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
inline constexpr ItemRow kLocalMinCheckRows[] = {
    fieldRow("Ref Count", 0, "1", "32", kAny),
    kLocalMinThreshold,
};

inline constexpr SubTypeDescription kSubTypes[] = {
    {0, "Calibration", "Calibration is intended to calibration touch panel", "", 0, 0, 9000,
     "Calibration", "", kCalibrationRows},
    {1, "Show Touch Data", "Show Touch Data is intended to show touch finger information", "0", 1,
     0, 9001, "Show Touch Data", "0", kShowTouchDataRows},
    {3, "Show Gaussian", "Show Gaussian is intended to show touch frame information", "", 15, 1,
     9003, "Show Gaussian", "", kShowGaussianRows},
    {6, "Save Raw Data", "Save Raw Data is intended to save Raw Data of N frames to the CSV file",
     "0;0", 8, 0, 9006, "Save Raw Data", "0;0", kSaveRawDataRows},
    {7, "Local Min Check", "Local Min Check is intended to check if the local minimal is ok",
     "8;100", 0, 0, 9007, "Local Min Check", "", kLocalMinCheckRows},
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
