#pragma once
// The drawing kind's names, sub-types and settings.

#include "engine/core/item_kind_description.h"

namespace testprogram::draw_bar_kind {
using namespace rows;

inline constexpr ItemRow kDrawTestRows[] = {
    limitRow("Test Finger", RowSource::LowLimit, "1", "10", limited(1, 10)),
    // The grid's range reaches 300 while the shown value stops at 60.
    limitRow("Test Time(sec)", RowSource::HighLimit, "1", "300", limited(1, 60)),
    zeroOneRow("Draw Type (0:Dot, 1:Paint)", 0),
    switchField("Free Test", 1),
};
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
inline constexpr ItemRow kFourPointsRows[] = {
    fieldRow("Circle Size", 0, "10", "100", limited(10, 100), 10),
    fieldRow("Test Time", 1, "10", "120", limited(10, 120), 60),
    switchField("Use Failure Tolerance(0:Disable,1:Enable)", 2),
    fieldRow("Failure Tolerance", 3, "0", "10", limited(0, 10), 3),
    switchField("Countdown and Show Fail(0:Disable,1:Enable)", 4),
};
inline constexpr ItemRow kTenFingersRows[] = {
    fieldRow("Test Time", 0, "1", "120", limited(1, 120), 60),
    fieldRow("Continuous Count", 1, "10", "200", limited(10, 200), 10),
    switchField("Countdown and Show Fail(0:Disable,1:Enable)", 2),
};

// The description of each is its name and a sentence the kind adds.
inline constexpr SubTypeDescription kSubTypes[] = {
    {0, "Draw Test", "", "", 5, 5, 7000, "Draw Test", "0;0", kDrawTestRows},
    {1, "Draw Frame/Cross Advanced Test", "", "", 5, 5, 7001, "Draw Frame/Cross Advanced Test",
     "20;10;0;0;0;480;270;1;0;60;3", kAdvancedRows},
    {2, "Draw Frame/Cross Simple Test", "", "", 5, 5, 7002, "Draw Frame/Cross Simple Test",
     "20;0;1;0;60;0;3;0;0;1000", kSimpleRows},
    {3, "Four Points Test", "", "", 5, 5, 7003, "Four Points Test", "10;60;0;3;0", kFourPointsRows},
    {4, "Ten Fingers Test", "", "", 5, 5, 7004, "Ten Touches Test", "60;10;0", kTenFingersRows},
};

inline constexpr KindDescription kDescription{ItemKind::DrawBar, "DrawBar", {}, {}, kSubTypes};

}  // namespace testprogram::draw_bar_kind
