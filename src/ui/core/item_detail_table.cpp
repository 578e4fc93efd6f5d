/*
 * Describes at compile time how an item's values are shown as detail rows, and finds the
 * description for an item code. Small builder functions turn a label, a source, the grid's Min and
 * Max texts and a range into one RowSpec, and the row tables are lists of these. kCodes ties a
 * code to its default parameter string and its table, and codeSpecOf() searches it. A table's
 * field numbers and the ';'-separated default string of its code describe one layout, so a field
 * added, removed or moved must be changed in both.
 */
#include "ui/core/item_detail_table.h"

#include <array>

namespace LumivaneGUI {
namespace {

using enum RowSource;

constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

// All four members keep their defaults, the ends of the 64-bit range, so no value lies outside and
// a number shows unchanged.
constexpr ShownRange kAny{};
// Each bound also stands in for what lies beyond it: limited(1, 32) shows 0 as 1 and 40 as 32.
constexpr ShownRange limited(std::int64_t low, std::int64_t high) {
  return {low, high, low, high};
}
// Only the upper end is bounded. -kNoLimit - 1 is the smallest 64-bit value, so nothing lies below
// it: atMost(24) turns 30 into 24 and leaves -3 alone. The subtraction is needed because that
// value's positive counterpart does not fit the signed type.
constexpr ShownRange atMost(std::int64_t high) { return {-kNoLimit - 1, high, -kNoLimit - 1, high}; }
// Below `low` the row shows `belowShows`, above `high` it shows `aboveShows`.
constexpr ShownRange replaced(std::int64_t low, std::int64_t belowShows, std::int64_t high,
                              std::int64_t aboveShows) {
  // The parameters pair each bound with its replacement, while ShownRange takes both bounds first,
  // so the order changes here. replaced(10, 90, 100, 100) becomes {10, 100, 90, 100}: 5 shows as
  // 90 and 120 as 100.
  return {low, high, belowShows, aboveShows};
}

// `field` matters only when the source is Field; rows read from a limit leave it at 0.
constexpr RowSpec switchRow(std::string_view label, RowSource source, std::int32_t field = 0) {
  return {label, source, field, "False", "True", RowDisplay::Switch, kAny, 0};
}
// A limit of 0.5 shows False here because its whole part is 0, while switchRow() on the same limit
// shows True.
constexpr RowSpec switchOnWhole(std::string_view label, RowSource limit) {
  return {label, limit, 0, "False", "True", RowDisplay::SwitchOnWhole, kAny, 0};
}
// A limit shown by its whole part.
constexpr RowSpec limitRow(std::string_view label, RowSource limit, std::string_view min,
                           std::string_view max, ShownRange range) {
  return {label, limit, 0, min, max, RowDisplay::Integer, range, 0};
}
// Keeps the decimals that limitRow() drops: a limit of 2.75 stays 2.75 here and shows as 2 there.
constexpr RowSpec numberRow(std::string_view label, RowSource limit, std::string_view min,
                            std::string_view max, ShownRange range) {
  return {label, limit, 0, min, max, RowDisplay::Number, range, 0};
}
constexpr RowSpec millimetreRow(std::string_view label, RowSource limit) {
  return {label, limit, 0, "-100.00", "100.00", RowDisplay::TwoDecimals, kAny, 0};
}
// The fallback is what the field reads as, so the range still applies to it: with fallback 0 and
// limited(1, 32), a missing field shows 1.
constexpr RowSpec fieldRow(std::string_view label, std::int32_t field, std::string_view min,
                           std::string_view max, ShownRange range, std::int32_t fallback = 0) {
  return {label, Field, field, min, max, RowDisplay::Integer, range, fallback};
}
constexpr RowSpec zeroOneRow(std::string_view label, std::int32_t field) {
  return {label, Field, field, "0", "1", RowDisplay::ZeroOne, kAny, 0};
}
constexpr RowSpec textField(std::string_view label, std::int32_t field, std::string_view min,
                            std::string_view max) {
  return {label, Field, field, min, max, RowDisplay::Text, kAny, 0};
}
// The string is not split, so a ';' inside it is shown like any other character.
constexpr RowSpec wholeText(std::string_view label, std::string_view min, std::string_view max) {
  return {label, WholeString, 0, min, max, RowDisplay::Text, kAny, 0};
}

// 65535 is the largest unsigned 16-bit value.
constexpr ShownRange kWord = limited(0, 65535);
constexpr ShownRange kSampleSize = limited(1, 32);

// The parameter string is read as four adjoining groups of eight characters, starting at 0, 8, 16
// and 24, with no ';' between them. The last two groups are numbers in hexadecimal: 0000004F shows
// as 79, and a weight of 00000080, which is 128, shows as 127.
constexpr RowSpec kCheckFwid[] = {
    {"Hardware ID (HEX)", Characters, 0, "00000000", "FFFFFFFF", RowDisplay::HexUpper, kAny, 0},
    {"Firmware ID (HEX)", Characters, 8, "00000000", "FFFFFFFF", RowDisplay::HexUpper, kAny, 0},
    {"TP Weight", Characters, 16, "1", "127", RowDisplay::HexInteger, limited(1, 127), 0},
    {"TP Height", Characters, 24, "1", "79", RowDisplay::HexInteger, limited(1, 79), 0},
};
// The fallback 19 repeats field 0 of the default string "19;0", so a missing length and a new item
// show the same number.
constexpr RowSpec kGetBarCode[] = {
    fieldRow("Bar Code Length", 0, "1", "50", limited(1, 50), 19),
    switchRow("Use Countdown", Field, 1),
};

// The option sits in the low limit, which leaves the whole string free for the file.
// kCompareFlashXmls uses both limits as switches, so its file and reburn values are separate
// fields.
constexpr RowSpec kProgramFlashXmls[] = {
    limitRow("0:N/A, 1:Reboot DUT, 2:Restore PFlash", LowLimit, "0", "2", limited(0, 2)),
    wholeText("XML(S) File", "xml", "xmls"),
};
constexpr RowSpec kCompareFlashXmls[] = {
    switchOnWhole("Bypass Calib Data", LowLimit),
    switchOnWhole("Bypass AUTOCAL_GEN_CONF", HighLimit),
    textField("XML(S) File", 0, "xml", "xmls"),
    fieldRow("Reburn Option : 0:N/A, 1:Reboot DUT, 2:Restore PFlash", 1, "0", "2", limited(0, 2)),
    fieldRow("Reburn XML(S) File Times", 2, "0", "10", limited(0, 10)),
};
constexpr RowSpec kProgramFirmware[] = {
    switchOnWhole("Reboot DUT", LowLimit),
    limitRow("Restore PFlash (2:Reboot DUT)", HighLimit, "0", "2", limited(0, 2)),
    wholeText("BIN File", "bin", "-"),
};
// No row reads a limit here. A string "a.bin;2;3" shows the file a.bin, reburn option 2 and 3
// reburns.
constexpr RowSpec kCompareFirmware[] = {
    textField("BIN File", 0, "bin", "-"),
    fieldRow("Reburn Option : Restore PFlash (2:Reboot DUT)", 1, "0", "2", limited(0, 2)),
    fieldRow("Reburn BIN File Times", 2, "0", "10", limited(0, 10)),
};
constexpr RowSpec kUpdateObx[] = {
    textField("Execute File", 0, "exe", "-"),
    textField("Obx File", 1, "obx", "-"),
    switchRow("Force Using ISP", Field, 2),
};

// With the default "8;0;0;0;0" the sample size shows 8, the channel mode 0 and the three switches
// False.
constexpr RowSpec kOpenShort[] = {
    limitRow("Low Limit", LowLimit, "0", "65535", kWord),
    limitRow("High Limit", HighLimit, "0", "65535", kWord),
    fieldRow("Sample Size", 0, "1", "32", kSampleSize),
    zeroOneRow("Channel Mode (0:IC, 1:TP)", 1),
    switchRow("Show Result Matrix", Field, 2),
    switchRow("Save Test Rawdata", Field, 3),
    switchRow("Mark Fail Area", Field, 4),
};
constexpr RowSpec kLineToLine[] = {
    limitRow("Diff", LowLimit, "0", "65535", kWord),
    fieldRow("Sample Size", 0, "1", "32", kSampleSize),
    zeroOneRow("Channel Mode (0:IC, 1:TP)", 1),
    switchRow("Save Data to Log", Field, 2),
    switchRow("Save Test Rawdata", Field, 3),
};
// There is no sample size row, so the channel mode is field 0 here and not field 1 as in
// kOpenShort. kNoiseMax has the same field layout but shows the high limit.
constexpr RowSpec kNoiseMin[] = {
    limitRow("Low Limit", LowLimit, "0", "65535", kWord),
    zeroOneRow("Channel Mode (0:IC, 1:TP)", 0),
    switchRow("Save Test Rawdata", Field, 1),
    switchRow("Mark Fail Area", Field, 2),
};
constexpr RowSpec kNoiseMax[] = {
    limitRow("High Limit", HighLimit, "0", "65535", kWord),
    zeroOneRow("Channel Mode (0:IC, 1:TP)", 0),
    switchRow("Save Test Dawdata", Field, 1),
    switchRow("Mark Fail Area", Field, 2),
};
// Fields 0 to 14 match the fifteen values in the default string of code 2100. Field 3 holds 90
// there and field 11 holds 1, so Calibration shows True; field 0 holds 0, which kSampleSize shows
// as 1. For Sample Channel a low value does not stop at the bound: 5 shows as 90, while 120 shows
// as 100.
constexpr RowSpec kShortStd[] = {
    limitRow("Low Limit(%)", LowLimit, "10", "200", limited(10, 200)),
    limitRow("High Limit(%)", HighLimit, "10", "200", limited(10, 200)),
    fieldRow("Sample Size", 0, "1", "32", kSampleSize),
    zeroOneRow("Channel Mode (0:IC, 1:TP)", 1),
    switchRow("Show Result Matrix", Field, 2),
    fieldRow("Sample Channel(%)", 3, "10", "100", replaced(10, 90, 100, 100)),
    switchRow("Save Data to Log", Field, 4),
    fieldRow("CS Head Lines", 5, "0", "24", atMost(24)),
    fieldRow("CS Tail Lines", 6, "0", "24", atMost(24)),
    fieldRow("Low Limit(%)_H", 7, "10", "200", atMost(200)),
    fieldRow("High Limit(%)_H", 8, "10", "200", atMost(200)),
    fieldRow("Low Limit(%)_T", 9, "10", "200", atMost(200)),
    fieldRow("High Limit(%)_T", 10, "10", "200", atMost(200)),
    switchRow("Calibration(0:Disable 1:Enable)", Field, 11),
    switchRow("Double layer pin", Field, 12),
    switchRow("Save Test Rawdata", Field, 13),
    switchRow("Mark Fail Area", Field, 14),
};
// A fallback serves only a missing or malformed field. The default string of code 2101 holds 0 in
// field 8, so Edge_Diff shows 0 for a new item, but 20 when the string ends before that field.
constexpr RowSpec kShortCd[] = {
    limitRow("High Limit", HighLimit, "0", "65535", kWord),
    fieldRow("Sample Size", 0, "1", "32", kSampleSize),
    zeroOneRow("Channel Mode (0:IC, 1:TP)", 1),
    switchRow("Show Result Matrix", Field, 2),
    switchRow("Save Data to Log", Field, 3),
    fieldRow("CD Head Lines", 4, "0", "16", atMost(16)),
    fieldRow("CD Tail Lines", 5, "0", "16", atMost(16), 53),
    fieldRow("High Limit_H", 6, "0", "65535", atMost(65535)),
    fieldRow("High Limit_T", 7, "0", "65535", atMost(65535)),
    fieldRow("Edge_Diff", 8, "0", "100", atMost(100), 20),
    fieldRow("Edge_ratio", 9, "0", "100", atMost(100), 10),
    fieldRow("Boundary", 10, "0", "79", limited(0, 79)),
    switchRow("Double layer pin", Field, 11),
    switchRow("Save Test Rawdata", Field, 12),
    switchRow("Mark Fail Area", Field, 13),
};
// Without a channel mode row, the switches start at field 1, one lower than in kShortCd; rows
// cannot be copied between the two without renumbering.
constexpr RowSpec kShortCdDisablePin[] = {
    limitRow("Limit(%)", LowLimit, "0", "200", limited(0, 200)),
    limitRow("Saturation Bound", HighLimit, "0", "65535", kWord),
    fieldRow("Sample Size", 0, "1", "32", kSampleSize),
    switchRow("Show Result Matrix", Field, 1),
    switchRow("Save Data to Log", Field, 2),
    fieldRow("Short Tolerance", 3, "0", "65535", kWord),
    switchRow("Save Test Rawdata", Field, 4),
    switchRow("Mark Fail Area", Field, 5),
};
// The criteria option takes field 0 and moves the sample size to field 1. The absolute limit keeps
// its decimals, the relative one shows its whole part. In the default string field 4 holds 1, so
// Calibration shows True.
constexpr RowSpec kShortCsRatio[] = {
    numberRow("Absolute Limit", LowLimit, "0.00", "10.00", limited(0, 10)),
    limitRow("Relative Limit(%)", HighLimit, "0", "200", limited(0, 200)),
    fieldRow("Criteria Option(0:Absolute, 1:Relative)", 0, "0", "1", limited(0, 1)),
    fieldRow("Sample Size", 1, "1", "32", kSampleSize),
    switchRow("Show Result Matrix", Field, 2),
    switchRow("Save Data to Log", Field, 3),
    switchRow("Calibration(0:Disable 1:Enable)", Field, 4),
    switchRow("Double layer pin", Field, 5),
    switchRow("Save Test Rawdata", Field, 6),
    switchRow("Mark Fail Area", Field, 7),
};
constexpr RowSpec kShortCdMerge[] = {
    fieldRow("Sample Size", 0, "1", "32", kSampleSize),
    switchRow("Save Data to Log", Field, 1),
    fieldRow("Ratio", 2, "0", "200", limited(0, 200)),
    switchRow("Save Test Rawdata", Field, 3),
};

constexpr RowSpec kDrawTest[] = {
    limitRow("Test Finger", LowLimit, "1", "10", limited(1, 10)),
    // The grid's range reaches 300 while the shown value stops at 60.
    limitRow("Test Time(sec)", HighLimit, "1", "300", limited(1, 60)),
    zeroOneRow("Draw Type (0:Dot, 1:Paint)", 0),
    switchRow("Free Test", Field, 1),
};
// Values outside a size row's range go back to the default size, not to the nearest bound: a width
// of 50 or of 1200 shows as 480. PathWidth and FrameWidth have fallback 0, which is below 1, so a
// missing field shows 20 or 10, the same as the default string gives.
constexpr RowSpec kDrawAdvanced[] = {
    fieldRow("PathWidth(mm)", 0, "1", "100", replaced(1, 20, 100, 100)),
    fieldRow("FrameWidth(mm)", 1, "1", "100", replaced(1, 10, 100, 100)),
    fieldRow("Test Type (0:Frame, 1:Cross, 2:OneStage)", 2, "0", "2", limited(0, 2)),
    switchRow("Enable (delta/length)", Field, 3),
    fieldRow("Size From(0:Customize, 1:Xmls)", 4, "0", "1", limited(0, 1)),
    fieldRow("Physical Size(Width : mm)", 5, "100", "1000", replaced(101, 480, 1000, 480), 480),
    fieldRow("Physical Size(Height : mm)", 6, "100", "1000", replaced(101, 270, 1000, 270), 270),
    fieldRow("Number of Fingers", 7, "1", "2", limited(1, 2), 1),
    switchRow("Use Test Time", Field, 8),
    fieldRow("Test Time", 9, "10", "120", limited(10, 120), 60),
    fieldRow("Failure Tolerance", 10, "0", "10", limited(0, 10), 3),
};
// FrameWidth may be 0 here, so 0 stays 0, whereas kDrawAdvanced shows 10 for it.
constexpr RowSpec kDrawSimple[] = {
    fieldRow("PathWidth", 0, "1", "100", replaced(1, 20, 100, 100)),
    fieldRow("TestType (0:Frame With Cross 1:Frame Only 2:Cross Only 3:Frame Only 2)", 1, "0", "3",
             limited(0, 3)),
    fieldRow("Number of Fingers", 2, "1", "2", limited(1, 2), 1),
    switchRow("Use Test Time(0:Disable,1:Enable)", Field, 3),
    fieldRow("Test Time", 4, "10", "120", limited(10, 120), 60),
    switchRow("Use Failure Tolerance(0:Disable,1:Enable)", Field, 5),
    fieldRow("Failure Tolerance", 6, "0", "10", limited(0, 10), 3),
    switchRow("Countdown and Show Fail(0:Disable,1:Enable)", Field, 7),
    fieldRow("FrameWidth", 8, "0", "100", limited(0, 100)),
    fieldRow("Red Bar Delay Time", 9, "0", "10000", limited(0, 10000), 1000),
};
// The fallbacks 10, 60 and 3 repeat fields 0, 1 and 3 of the default string "10;60;0;3;0";
// changing a default means changing both places.
constexpr RowSpec kFourPoints[] = {
    fieldRow("Circle Size", 0, "10", "100", limited(10, 100), 10),
    fieldRow("Test Time", 1, "10", "120", limited(10, 120), 60),
    switchRow("Use Failure Tolerance(0:Disable,1:Enable)", Field, 2),
    fieldRow("Failure Tolerance", 3, "0", "10", limited(0, 10), 3),
    switchRow("Countdown and Show Fail(0:Disable,1:Enable)", Field, 4),
};
constexpr RowSpec kTenFingers[] = {
    fieldRow("Test Time", 0, "1", "120", limited(1, 120), 60),
    fieldRow("Continuous Count", 1, "10", "200", limited(10, 200), 10),
    switchRow("Countdown and Show Fail(0:Disable,1:Enable)", Field, 2),
};

// These are plain switches on the limits, so any value above 0 counts as on, a fraction included.
constexpr RowSpec kCalibration[] = {
    switchRow("Ctrl AUTOCAL_GEN_CONF", LowLimit),
    switchRow("Feedback To 0x060C", HighLimit),
};
constexpr RowSpec kShowTouchData[] = {
    switchRow("Jet Color Display", LowLimit),
    numberRow("Sampling (0:None, 1:Avg, 2:StdDev)", HighLimit, "0", "2", kAny),
    wholeText("Display (0:Absolute, 1:Relative)", "0", "1"),
};
// Code 9003 has no default string, so with an empty string fields 0 to 4 read as the fallback 0,
// which their labels call Off. kAny keeps that 0 as it is.
constexpr RowSpec kShowGaussian[] = {
    numberRow("Sampling (0:None, 1:Avg, 2:StdDev)", HighLimit, "0", "2", kAny),
    fieldRow("Timeout Exit (0:Off)", 0, "0", "60", kAny),
    fieldRow("Check Max. Value (0:Off)", 1, "0", "80000", kAny),
    fieldRow("Check Min. Value (0:Off)", 2, "0", "80000", kAny),
    fieldRow("Check Avg. Value (0:Off)", 3, "0", "80000", kAny),
    fieldRow("Check StdDev. Value (0:Off)", 4, "0", "80000", kAny),
};
constexpr RowSpec kSaveRawData[] = {
    limitRow("Frame Count", LowLimit, "1", "16", kAny),
    limitRow("Type (0:Raw, 1:Proc, 2:Ref)", HighLimit, "0", "2", kAny),
    textField("Title of File Name", 0, "-", "-"),
    fieldRow("Save Data Option (0: csv, 1: xlsx, 2: both)", 1, "0", "2", limited(0, 2)),
};
constexpr RowSpec kLocalMinCheck[] = {
    fieldRow("Ref Count", 0, "1", "32", kAny),
    fieldRow("Theshold %", 1, "10", "200", kAny),
};

constexpr RowSpec kMeasureSpots[] = {
    millimetreRow("Low Limit(mm)", LowLimit),
    millimetreRow("Hight Limit(mm)", HighLimit),
    fieldRow("Measure Spots(0:3, 1:5, 2:9)", 0, "0", "2", kAny),
    fieldRow("Prepare Time(sec)", 1, "0", "100", kAny),
};
// The last row is written out because no builder gives SwitchExactlyOne: a 2 in field 1 shows
// False here, where switchRow() would show True.
constexpr RowSpec kMeasureEdgeCorner[] = {
    millimetreRow("Low Limit(mm)", LowLimit),
    millimetreRow("Hight Limit(mm)", HighLimit),
    textField("Auto Load TXT File", 0, "txt", "-"),
    {"Sensor Edge Expansion 2mm", Field, 1, "False", "True", RowDisplay::SwitchExactlyOne, kAny, 0},
};
// The label is the same as in kMeasureEdgeCorner, but the value comes from the low limit and
// anything above 0 shows True.
constexpr RowSpec kInverseEdgeCorner[] = {
    switchRow("Sensor Edge Expansion 2mm", LowLimit),
};

// The size is part of the type, so it must grow with the list: one entry too many does not
// compile. Each entry's rows are a view of a table above, which lives as long as the process.
constexpr std::array<CodeSpec, 29> kCodes{{
    {2000, "", kCheckFwid},
    {2200, "19;0", kGetBarCode},
    {5000, "0", kProgramFlashXmls},
    {5001, "0;0;0", kCompareFlashXmls},
    {6000, "0", kProgramFirmware},
    {6001, "0;0;0", kCompareFirmware},
    {6002, "0;0;0", kUpdateObx},
    {3000, "8;0;0;0;0", kOpenShort},
    {3300, "1;0;0;0", kLineToLine},
    {4000, "0;0;0", kNoiseMin},
    {4001, "0;0;0", kNoiseMax},
    {2100, "0;0;0;90;0;0;0;10;10;10;10;1;0;0;0", kShortStd},
    {2101, "0;1;0;0;0;0;0;0;0;0;0;0;0;0", kShortCd},
    {2102, "0;0;0;0;0;0", kShortCdDisablePin},
    {2103, "0;0;0;0;1;0;0;0", kShortCsRatio},
    {2105, "8;0;0;0", kShortCdMerge},
    {7000, "0;0", kDrawTest},
    {7001, "20;10;0;0;0;480;270;1;0;60;3", kDrawAdvanced},
    {7002, "20;0;1;0;60;0;3;0;0;1000", kDrawSimple},
    {7003, "10;60;0;3;0", kFourPoints},
    {7004, "60;10;0", kTenFingers},
    {9000, "", kCalibration},
    {9001, "0", kShowTouchData},
    {9003, "", kShowGaussian},
    {9006, "0;0", kSaveRawData},
    {9007, "", kLocalMinCheck},
    {1101, "", kMeasureSpots},
    {1102, "", kMeasureEdgeCorner},
    {1103, "", kInverseEdgeCorner},
}};

}  // namespace

// A linear search over the 29 entries, whose codes are all different, so their order does not
// matter. The result is a copy, but its texts and rows point into static data and stay valid after
// the call.
CodeSpec codeSpecOf(std::int32_t code) {
  // Reset, the identity reads, the recovery check, the masks and the reference image
  // show the two switches only.
  for (const auto& spec : kCodes)
    if (spec.code == code) return spec;
  // The code asked for is handed back even without an entry, so callers tell this case by the
  // empty rows.
  return {code, "", {}};
}

}  // namespace LumivaneGUI
