/*
 * Describes the drawing kind as constant data: which settings each sub-type has, where each is
 * kept and which values it starts from. A row points either at one of the item's two limits or at
 * a field of the parameter string by its index from 0, and the shownDefault of a sub-type lists
 * its fields in that same order. Adding or moving a row therefore means changing the matching
 * string too.
 */
#pragma once
// The drawing kind's names, sub-types and settings.

#include "engine_core/item_kind_description.h"

namespace testprogram::draw_bar_kind {
using namespace rows;

// The limits serve as plain settings in this sub-type: the low one holds the finger count and the
// high one the time in seconds. The defaults of 5 and 5 thus mean five fingers and five seconds.
inline constexpr ItemRow kDrawTestRows[] = {
    limitRow("Test Finger", RowSource::LowLimit, "1", "10", limited(1, 10)),
    // The grid's range reaches 300 while the shown value stops at 60.
    limitRow("Test Time(sec)", RowSource::HighLimit, "1", "300", limited(1, 60)),
    zeroOneRow("Draw Type (0:Dot, 1:Paint)", 0),
    switchField("Free Test", 1),
};
// Eleven fields, matched one for one by "20;10;0;0;0;480;270;1;0;60;3". Fields 5 and 6 start as a
// 480 by 270 mm panel, and field 9 as a test time of 60. The item's two limits have no row, so
// they stay out of the settings shown.
inline constexpr ItemRow kAdvancedRows[] = {
    fieldRow("PathWidth(mm)", 0, "1", "100", replaced(1, 20, 100, 100)),
    fieldRow("FrameWidth(mm)", 1, "1", "100", replaced(1, 10, 100, 100)),
    fieldRow("Test Type (0:Frame, 1:Cross, 2:OneStage)", 2, "0", "2", limited(0, 2)),
    switchField("Enable (delta/length)", 3),
    fieldRow("Size From(0:Customize, 1:Xmls)", 4, "0", "1", limited(0, 1)),
    fieldRow("Physical Size(Width : mm)", 5, "100", "1000", replaced(101, 480, 1000, 480), 480),
    fieldRow("Physical Size(Height : mm)", 6, "100", "1000", replaced(101, 270, 1000, 270), 270),
    fieldRow("Number of Fingers", 7, "1", "2", limited(1, 2), 1),
    switchField("Use Test Time", 8),
    fieldRow("Test Time", 9, "10", "120", limited(10, 120), 60),
    fieldRow("Failure Tolerance", 10, "0", "10", limited(0, 10), 3),
};
// The same settings sit elsewhere than in the advanced rows: the frame width is field 8 instead of
// 1, and the failure tolerance 6 instead of 10. The test type is numbered differently as well,
// since frame only is 1 here and 0 there. A parameter string cannot be carried from one sub-type
// to the other.
inline constexpr ItemRow kSimpleRows[] = {
    fieldRow("PathWidth", 0, "1", "100", replaced(1, 20, 100, 100)),
    fieldRow("TestType (0:Frame With Cross 1:Frame Only 2:Cross Only 3:Frame Only 2)", 1, "0", "3",
             limited(0, 3)),
    fieldRow("Number of Fingers", 2, "1", "2", limited(1, 2), 1),
    switchField("Use Test Time(0:Disable,1:Enable)", 3),
    fieldRow("Test Time", 4, "10", "120", limited(10, 120), 60),
    switchField("Use Failure Tolerance(0:Disable,1:Enable)", 5),
    fieldRow("Failure Tolerance", 6, "0", "10", limited(0, 10), 3),
    switchField("Countdown and Show Fail(0:Disable,1:Enable)", 7),
    fieldRow("FrameWidth", 8, "0", "100", limited(0, 100)),
    fieldRow("Red Bar Delay Time", 9, "0", "10000", limited(0, 10000), 1000),
};
// The test time has no switch of its own here, unlike in the frame and cross tests. The default
// "10;60;0;3;0" keeps a tolerance of 3 in field 3 while its switch in field 2 is off.
inline constexpr ItemRow kFourPointsRows[] = {
    fieldRow("Circle Size", 0, "10", "100", limited(10, 100), 10),
    fieldRow("Test Time", 1, "10", "120", limited(10, 120), 60),
    switchField("Use Failure Tolerance(0:Disable,1:Enable)", 2),
    fieldRow("Failure Tolerance", 3, "0", "10", limited(0, 10), 3),
    switchField("Countdown and Show Fail(0:Disable,1:Enable)", 4),
};
// The default "60;10;0" reads as a time of 60, a continuous count of 10 and no countdown.
inline constexpr ItemRow kTenFingersRows[] = {
    fieldRow("Test Time", 0, "1", "120", limited(1, 120), 60),
    fieldRow("Continuous Count", 1, "10", "200", limited(10, 200), 10),
    switchField("Countdown and Show Fail(0:Disable,1:Enable)", 2),
};

// The name and displayName of sub-type 4 differ, "Ten Fingers Test" against "Ten Touches Test", so
// a search by one does not find the other.
inline constexpr SubTypeDescription kSubTypes[] = {
    {.subType = 0,
     .name = "Draw Test",
     .description = "Draw Test is intended to verify that the touches on screen"
                    " are well acquired.",
     .low = 5,
     .high = 5,
     .code = 7000,
     .displayName = "Draw Test",
     .shownDefault = "0;0",
     .rows = kDrawTestRows},
    {.subType = 1,
     .name = "Draw Frame/Cross Advanced Test",
     .description = "Draw Frame/Cross Advanced Test is intended to verify that the touches on"
                    " screen are well acquired.",
     .low = 5,
     .high = 5,
     .code = 7001,
     .displayName = "Draw Frame/Cross Advanced Test",
     .shownDefault = "20;10;0;0;0;480;270;1;0;60;3",
     .rows = kAdvancedRows},
    {.subType = 2,
     .name = "Draw Frame/Cross Simple Test",
     .description = "Draw Frame/Cross Simple Test is intended to verify that the touches on"
                    " screen are well acquired.",
     .low = 5,
     .high = 5,
     .code = 7002,
     .displayName = "Draw Frame/Cross Simple Test",
     .shownDefault = "20;0;1;0;60;0;3;0;0;1000",
     .rows = kSimpleRows},
    {.subType = 3,
     .name = "Four Points Test",
     .description = "Four Points Test is intended to verify that the touches on screen"
                    " are well acquired.",
     .low = 5,
     .high = 5,
     .code = 7003,
     .displayName = "Four Points Test",
     .shownDefault = "10;60;0;3;0",
     .rows = kFourPointsRows},
    {.subType = 4,
     .name = "Ten Fingers Test",
     .description = "Ten Fingers Test is intended to verify that the touches on screen"
                    " are well acquired.",
     .low = 5,
     .high = 5,
     .code = 7004,
     .displayName = "Ten Touches Test",
     .shownDefault = "60;10;0",
     .rows = kTenFingersRows},
};

// Codes follow the sub-type number without a gap, 7000 for 0 up to 7004 for 4.
inline constexpr KindDescription kDescription{ItemKind::DrawBar, "DrawBar", {}, {}, kSubTypes};

}  // namespace testprogram::draw_bar_kind
