/*
 * Pins down what the detail sheet shows for a test item and what it writes back. Building a sheet
 * can already change the item, since an empty parameter string is replaced by the code's default
 * and some limits are reset, so each test sets the item up before it makes the sheet. Edits then
 * go into the rows through endEdit, and store carries them to the item's string, limits, switches
 * and name. The large tables give expected rows per item code; the later tests follow single edits
 * through to the stored values.
 */
#include "ui/core/item_detail_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine_core/test_item.h"
#include "engine_core/test_item_params.h"
#include "engine/program/item_factory.h"
#include "ui/core/item_catalogue.h"

namespace {

using namespace LumivaneGUI;
using testprogram::testitem::TestItem;
using Row = std::array<const char*, 4>;  // label, shown value, Min, Max

// Makes the item as an insertion from the catalogue would, under its display name. The code must
// be one the catalogue holds, because the entry is used right after the check.
std::shared_ptr<TestItem> inserted(std::int32_t code) {
  const auto entry = catalogueEntryOf(code);
  EXPECT_TRUE(entry.has_value()) << code;
  return testprogram::makeItem(entry->kind, entry->subType, 0, entry->displayName, nullptr,
                               nullptr);
}

// Labels are compared exactly, odd spellings such as "Hight Limit(mm)" included. An unknown label
// marks the test as failed and returns 0, so the caller goes on with the first row and any further
// failures it reports may be mere consequences.
std::size_t rowIndex(const ItemDetailSheet& sheet, std::string_view label) {
  for (std::size_t i = 0; i < sheet.rows().size(); ++i)
    if (sheet.rows()[i].label == label) return i;
  ADD_FAILURE() << "no row " << label;
  return 0;
}

std::string shown(const ItemDetailSheet& sheet, std::string_view label) {
  return sheet.rows()[rowIndex(sheet, label)].value;
}

// These two lead the rows of every code, so indexes into a sheet are two higher than those into
// CodeCase::rows. Both are on for a newly inserted item.
const Row kSwitchRows[] = {{"Enable Console", "True", "False", "True"},
                           {"Enable Log", "True", "False", "True"}};

struct CodeCase {
  std::int32_t code;
  // Expected after the sheet is built and before any store. It is empty for codes that get no
  // default at this point, though their rows may still show values: 9003 keeps "" and shows 0 for
  // its timeout.
  const char* stringAfter;  // the parameter string once shown
  // Differs from the 2.5 that was set where showing alone resets a limit: 2101 loses its low
  // limit, 1103 its high limit and 2105 both.
  double lowAfter;
  double highAfter;
  // In the order shown, which need not be the order of the fields. In 2100 the sample channel row
  // comes sixth but reads the fourth field, the 90 of its default string, while the first two rows
  // read the limits.
  std::vector<Row> rows;  // after the two switch rows
};

// Every code shown for an item with an empty parameter string, low limit 2.5 and
// high limit 70: the default string is stored first, and each row shows its source
// by its own rule.
const std::vector<CodeCase>& codeCases() {
  // The same limits give different texts under different rules. From 2.5, the whole-number row of
  // 2102 shows 2, the decimal row of 2103 shows 2.5, the millimetre row of 1101 shows 2.50, and
  // 2100 shows 10 because its range starts there. Min and Max do not bound each shown value: the
  // sampling row of 9001 shows the held 70 beside a Max of 2. The list is built once and handed
  // out by reference.
  static const std::vector<CodeCase> cases = {
      {1002, "", 2.5, 70, {}},
      {2000, "00000000000000000000000000000000", 2.5, 70,
       {{"Hardware ID (HEX)", "00000000", "00000000", "FFFFFFFF"},
        {"Firmware ID (HEX)", "00000000", "00000000", "FFFFFFFF"},
        {"TP Weight", "1", "1", "127"},
        {"TP Height", "1", "1", "79"}}},
      {2001, "", 2.5, 70, {}},
      {2003, "", 2.5, 70, {}},
      {2100, "0;0;0;90;0;0;0;10;10;10;10;1;0;0;0", 2.5, 70,
       {{"Low Limit(%)", "10", "10", "200"},
        {"High Limit(%)", "70", "10", "200"},
        {"Sample Size", "1", "1", "32"},
        {"Channel Mode (0:IC, 1:TP)", "0", "0", "1"},
        {"Show Result Matrix", "False", "False", "True"},
        {"Sample Channel(%)", "90", "10", "100"},
        {"Save Data to Log", "False", "False", "True"},
        {"CS Head Lines", "0", "0", "24"},
        {"CS Tail Lines", "0", "0", "24"},
        {"Low Limit(%)_H", "10", "10", "200"},
        {"High Limit(%)_H", "10", "10", "200"},
        {"Low Limit(%)_T", "10", "10", "200"},
        {"High Limit(%)_T", "10", "10", "200"},
        {"Calibration(0:Disable 1:Enable)", "True", "False", "True"},
        {"Double layer pin", "False", "False", "True"},
        {"Save Test Rawdata", "False", "False", "True"},
        {"Mark Fail Area", "False", "False", "True"}}},
      {2101, "0;1;0;0;0;0;0;0;0;0;0;0;0;0", 0, 70,
       {{"High Limit", "70", "0", "65535"},
        {"Sample Size", "1", "1", "32"},
        {"Channel Mode (0:IC, 1:TP)", "1", "0", "1"},
        {"Show Result Matrix", "False", "False", "True"},
        {"Save Data to Log", "False", "False", "True"},
        {"CD Head Lines", "0", "0", "16"},
        {"CD Tail Lines", "0", "0", "16"},
        {"High Limit_H", "0", "0", "65535"},
        {"High Limit_T", "0", "0", "65535"},
        {"Edge_Diff", "0", "0", "100"},
        {"Edge_ratio", "0", "0", "100"},
        {"Boundary", "0", "0", "79"},
        {"Double layer pin", "False", "False", "True"},
        {"Save Test Rawdata", "False", "False", "True"},
        {"Mark Fail Area", "False", "False", "True"}}},
      {2102, "0;0;0;0;0;0", 2.5, 70,
       {{"Limit(%)", "2", "0", "200"},
        {"Saturation Bound", "70", "0", "65535"},
        {"Sample Size", "1", "1", "32"},
        {"Show Result Matrix", "False", "False", "True"},
        {"Save Data to Log", "False", "False", "True"},
        {"Short Tolerance", "0", "0", "65535"},
        {"Save Test Rawdata", "False", "False", "True"},
        {"Mark Fail Area", "False", "False", "True"}}},
      {2103, "0;0;0;0;1;0;0;0", 2.5, 70,
       {{"Absolute Limit", "2.5", "0.00", "10.00"},
        {"Relative Limit(%)", "70", "0", "200"},
        {"Criteria Option(0:Absolute, 1:Relative)", "0", "0", "1"},
        {"Sample Size", "1", "1", "32"},
        {"Show Result Matrix", "False", "False", "True"},
        {"Save Data to Log", "False", "False", "True"},
        {"Calibration(0:Disable 1:Enable)", "True", "False", "True"},
        {"Double layer pin", "False", "False", "True"},
        {"Save Test Rawdata", "False", "False", "True"},
        {"Mark Fail Area", "False", "False", "True"}}},
      {2105, "8;0;0;0", 0, 0,
       {{"Sample Size", "8", "1", "32"},
        {"Save Data to Log", "False", "False", "True"},
        {"Ratio", "0", "0", "200"},
        {"Save Test Rawdata", "False", "False", "True"}}},
      {3000, "8;0;0;0;0", 2.5, 70,
       {{"Low Limit", "2", "0", "65535"},
        {"High Limit", "70", "0", "65535"},
        {"Sample Size", "8", "1", "32"},
        {"Channel Mode (0:IC, 1:TP)", "0", "0", "1"},
        {"Show Result Matrix", "False", "False", "True"},
        {"Save Test Rawdata", "False", "False", "True"},
        {"Mark Fail Area", "False", "False", "True"}}},
      {4000, "0;0;0", 2.5, 70,
       {{"Low Limit", "2", "0", "65535"},
        {"Channel Mode (0:IC, 1:TP)", "0", "0", "1"},
        {"Save Test Rawdata", "False", "False", "True"},
        {"Mark Fail Area", "False", "False", "True"}}},
      {4001, "0;0;0", 2.5, 70,
       {{"High Limit", "70", "0", "65535"},
        {"Channel Mode (0:IC, 1:TP)", "0", "0", "1"},
        {"Save Test Dawdata", "False", "False", "True"},
        {"Mark Fail Area", "False", "False", "True"}}},
      {6000, "0", 2.5, 70,
       {{"Reboot DUT", "True", "False", "True"},
        {"Restore PFlash (2:Reboot DUT)", "2", "0", "2"},
        {"BIN File", "0", "bin", "-"}}},
      {6001, "0;0;0", 2.5, 70,
       {{"BIN File", "0", "bin", "-"},
        {"Reburn Option : Restore PFlash (2:Reboot DUT)", "0", "0", "2"},
        {"Reburn BIN File Times", "0", "0", "10"}}},
      {6002, "0;0;0", 2.5, 70,
       {{"Execute File", "0", "exe", "-"},
        {"Obx File", "0", "obx", "-"},
        {"Force Using ISP", "False", "False", "True"}}},
      {6003, "", 2.5, 70, {}},
      {5000, "0", 2.5, 70,
       // 2.5 is none of the exact options: the run programs and verifies, as 0 does.
       {{"0:N/A, 1:Reboot DUT, 2:Restore PFlash", "0", "0", "2"},
        {"XML(S) File", "0", "xml", "xmls"}}},
      {5001, "0;0;0", 2.5, 70,
       {{"Bypass Calib Data", "True", "False", "True"},
        {"Bypass AUTOCAL_GEN_CONF", "True", "False", "True"},
        {"XML(S) File", "0", "xml", "xmls"},
        {"Reburn Option : 0:N/A, 1:Reboot DUT, 2:Restore PFlash", "0", "0", "2"},
        {"Reburn XML(S) File Times", "0", "0", "10"}}},
      {7000, "0;0", 2.5, 70,
       {{"Test Finger", "2", "1", "10"},
        {"Test Time(sec)", "60", "1", "300"},
        {"Draw Type (0:Dot, 1:Paint)", "0", "0", "1"},
        {"Free Test", "False", "False", "True"}}},
      {7001, "20;10;0;0;0;480;270;1;0;60;3", 2.5, 70,
       {{"PathWidth(mm)", "20", "1", "100"},
        {"FrameWidth(mm)", "10", "1", "100"},
        {"Test Type (0:Frame, 1:Cross, 2:OneStage)", "0", "0", "2"},
        {"Enable (delta/length)", "False", "False", "True"},
        {"Size From(0:Customize, 1:Xmls)", "0", "0", "1"},
        {"Physical Size(Width : mm)", "480", "100", "1000"},
        {"Physical Size(Height : mm)", "270", "100", "1000"},
        {"Number of Fingers", "1", "1", "2"},
        {"Use Test Time", "False", "False", "True"},
        {"Test Time", "60", "10", "120"},
        {"Failure Tolerance", "3", "0", "10"}}},
      {7002, "20;0;1;0;60;0;3;0;0;1000", 2.5, 70,
       {{"PathWidth", "20", "1", "100"},
        {"TestType (0:Frame With Cross 1:Frame Only 2:Cross Only 3:Frame Only 2)", "0", "0", "3"},
        {"Number of Fingers", "1", "1", "2"},
        {"Use Test Time(0:Disable,1:Enable)", "False", "False", "True"},
        {"Test Time", "60", "10", "120"},
        {"Use Failure Tolerance(0:Disable,1:Enable)", "False", "False", "True"},
        {"Failure Tolerance", "3", "0", "10"},
        {"Countdown and Show Fail(0:Disable,1:Enable)", "False", "False", "True"},
        {"FrameWidth", "0", "0", "100"},
        {"Red Bar Delay Time", "1000", "0", "10000"}}},
      {7003, "10;60;0;3;0", 2.5, 70,
       {{"Circle Size", "10", "10", "100"},
        {"Test Time", "60", "10", "120"},
        {"Use Failure Tolerance(0:Disable,1:Enable)", "False", "False", "True"},
        {"Failure Tolerance", "3", "0", "10"},
        {"Countdown and Show Fail(0:Disable,1:Enable)", "False", "False", "True"}}},
      {7004, "60;10;0", 2.5, 70,
       {{"Test Time", "60", "1", "120"},
        {"Continuous Count", "10", "10", "200"},
        {"Countdown and Show Fail(0:Disable,1:Enable)", "False", "False", "True"}}},
      {9000, "", 2.5, 70,
       {{"Ctrl AUTOCAL_GEN_CONF", "True", "False", "True"},
        {"Feedback To 0x060C", "True", "False", "True"}}},
      {9001, "0", 2.5, 70,
       {{"Jet Color Display", "True", "False", "True"},
        {"Sampling (0:None, 1:Avg, 2:StdDev)", "70", "0", "2"},
        {"Display (0:Absolute, 1:Relative)", "0", "0", "1"}}},
      {9003, "", 2.5, 70,
       {{"Sampling (0:None, 1:Avg, 2:StdDev)", "70", "0", "2"},
        {"Timeout Exit (0:Off)", "0", "0", "60"},
        {"Check Max. Value (0:Off)", "0", "0", "80000"},
        {"Check Min. Value (0:Off)", "0", "0", "80000"},
        {"Check Avg. Value (0:Off)", "0", "0", "80000"},
        {"Check StdDev. Value (0:Off)", "0", "0", "80000"}}},
      {9006, "0;0", 2.5, 70,
       {{"Frame Count", "2", "1", "16"},
        {"Type (0:Raw, 1:Proc, 2:Ref)", "70", "0", "2"},
        {"Title of File Name", "0", "-", "-"},
        {"Save Data Option (0: csv, 1: xlsx, 2: both)", "0", "0", "2"}}},
      {9007, "", 2.5, 70,
       {{"Ref Count", "0", "1", "32"}, {"Theshold %", "0", "10", "200"}}},
      {9008, "", 2.5, 70, {}},
      {9009, "", 2.5, 70, {}},
      {90011, "", 2.5, 70, {}},
      {1101, "", 2.5, 70,
       {{"Low Limit(mm)", "2.50", "-100.00", "100.00"},
        {"Hight Limit(mm)", "70.00", "-100.00", "100.00"},
        {"Measure Spots(0:3, 1:5, 2:9)", "0", "0", "2"},
        {"Prepare Time(sec)", "0", "0", "100"}}},
      {1102, "", 2.5, 70,
       {{"Low Limit(mm)", "2.50", "-100.00", "100.00"},
        {"Hight Limit(mm)", "70.00", "-100.00", "100.00"},
        {"Auto Load TXT File", "", "txt", "-"},
        {"Sensor Edge Expansion 2mm", "False", "False", "True"}}},
      {1103, "0", 2.5, 0, {{"Sensor Edge Expansion 2mm", "True", "False", "True"}}},
      {2200, "19;0", 2.5, 70,
       {{"Bar Code Length", "19", "1", "50"}, {"Use Countdown", "False", "False", "True"}}},
      {3300, "1;0;0;0", 2.5, 70,
       {{"Diff", "2", "0", "65535"},
        {"Sample Size", "1", "1", "32"},
        {"Channel Mode (0:IC, 1:TP)", "0", "0", "1"},
        {"Save Data to Log", "False", "False", "True"},
        {"Save Test Rawdata", "False", "False", "True"}}},
  };
  return cases;
}

// A kind the catalogue offers has its rows written down here.
TEST(ItemDetailSheet, EveryCatalogueEntryHasItsRowsInTheTable) {
  // Covers one direction only, from catalogue to table. A table row whose code has left the
  // catalogue is caught by inserted() in the next test.
  for (const CatalogueEntry& entry : itemCatalogue()) {
    EXPECT_TRUE(std::ranges::any_of(codeCases(),
                                    [&](const CodeCase& c) { return c.code == entry.code; }))
        << "catalogue entry \"" << entry.displayName << "\" (code " << entry.code
        << ") has no rows in this table";
  }
}

TEST(ItemDetailSheet, EveryCodeShowsItsRowsAndStoresItsDefaultString) {
  for (const auto& c : codeCases()) {
    SCOPED_TRACE(c.code);
    const auto item = inserted(c.code);
    // String and limits are set outright so that the expected rows do not depend on what the
    // factory puts into a new item.
    item->setStrValue("");
    item->setLowLimit(2.5);
    item->setHighLimit(70);
    // Const, with no edit and no store, so each change checked below comes from building the
    // sheet.
    const ItemDetailSheet sheet(item);
    EXPECT_EQ(sheet.code(), c.code);
    EXPECT_EQ(sheet.title(), item->getXmlTestType() + " / " + item->getXmlTestName());
    EXPECT_EQ(item->getStrValue(), c.stringAfter);
    EXPECT_EQ(item->getLowLimit(), c.lowAfter);
    EXPECT_EQ(item->getHighLimit(), c.highAfter);
    std::vector<Row> want(std::begin(kSwitchRows), std::end(kSwitchRows));
    want.insert(want.end(), c.rows.begin(), c.rows.end());
    // Has to stop the test on a mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(sheet.rows().size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      const DetailRow& row = sheet.rows()[i];
      EXPECT_EQ(row.label, want[i][0]);
      EXPECT_EQ(row.value, want[i][1]) << row.label;
      EXPECT_EQ(row.min, want[i][2]) << row.label;
      EXPECT_EQ(row.max, want[i][3]) << row.label;
    }
  }
}

// Each case holds one value that is out of range, missing, unreadable or in another form, and
// checks the single row that reads it. The rules belong to the rows, so the same fault can end in
// a default, in a bound or in the value itself.
TEST(ItemDetailSheet, HeldValuesShowByTheirRowsRules) {
  const struct {
    std::int32_t code;
    // Width 90 and width 1500 both fall back to 480, and height 100 falls back to 270 although Min
    // is 100, so that bound is exclusive. A frame width of 500 is brought to 100 instead. In 2100
    // a sample channel of 5 becomes 90 but 101 becomes 100, and head lines of 30 become 24 while
    // -7 is shown as it is. A missing field can have a fallback other than the default string's
    // value: the edge ratio of 2101 shows 10, where the default string holds 0.
    const char* string;
    // Whole-number rows drop the fraction, so 3.9 frames show 3, and then apply their bounds: -3.7
    // shows 0 and 70000 shows 65535. Switch rows ask whether the limit is above 0, so 0.5 is True
    // and -1 is False. The millimetre row shows -1.005 as -1.00, since the nearest double lies
    // just short of -1.005 and rounds towards -1.00.
    double low, high;
    const char* label;
    // For 2000 the string is read as groups of eight hex digits: hardware ID, firmware ID, weight,
    // height. "0001" is filled up on the right and shows 00010000, and lower-case digits are shown
    // in upper case. A weight of 00000030 is 48, and a height of 00000050 is 80, limited to 79. A
    // weight of FFFFFFFF shows 1 and not 127, as a signed 32-bit -1 would, while 7FFFFFFF shows
    // 127.
    const char* shown;
  } cases[] = {
      {7001, "20;10;0;0;0;90;270", 0, 0, "Physical Size(Width : mm)", "480"},
      {7001, "20;10;0;0;0;1500;270", 0, 0, "Physical Size(Width : mm)", "480"},
      {7001, "20;10;0;0;0;101;100", 0, 0, "Physical Size(Width : mm)", "101"},
      {7001, "20;10;0;0;0;101;100", 0, 0, "Physical Size(Height : mm)", "270"},
      {7001, "-3;0", 0, 0, "PathWidth(mm)", "20"},
      {7001, "-3;0", 0, 0, "FrameWidth(mm)", "10"},
      {7001, "500;500", 0, 0, "FrameWidth(mm)", "100"},
      {7001, "20", 0, 0, "Test Time", "60"},  // missing: its fallback
      {7001, "20;10;0;0;0;480;270;1;0;x;3", 0, 0, "Test Time", "60"},
      {2100, "0;0;0;5", 0, 0, "Sample Channel(%)", "90"},
      {2100, "0;0;0;101", 0, 0, "Sample Channel(%)", "100"},
      {2100, "0;0;0;90;0;30", 0, 0, "CS Head Lines", "24"},
      {2100, "0;0;0;90;0;-7", 0, 0, "CS Head Lines", "-7"},
      {2101, "0;1;0;0;0", 0, 0, "CD Tail Lines", "16"},  // missing: 53, at most 16
      {2101, "0;1;0;0;0;0;0;0;0", 0, 0, "Edge_ratio", "10"},
      {3000, "8;2", 0, 0, "Channel Mode (0:IC, 1:TP)", "1"},
      {3000, "8;-1", 0, 0, "Channel Mode (0:IC, 1:TP)", "0"},
      {3000, "8", -3.7, 70000, "Low Limit", "0"},
      {3000, "8", -3.7, 70000, "High Limit", "65535"},
      {5001, "0", 0.9, 1.1, "Bypass Calib Data", "True"},  // above 0: the run bypasses
      {5001, "0", 0.9, 1.1, "Bypass AUTOCAL_GEN_CONF", "True"},
      {9000, "", 0.5, -1, "Ctrl AUTOCAL_GEN_CONF", "True"},
      {9000, "", 0.5, -1, "Feedback To 0x060C", "False"},
      {9001, "1;2", 0, 1.5, "Sampling (0:None, 1:Avg, 2:StdDev)", "1.5"},
      {9001, "1;2", 0, 1.5, "Display (0:Absolute, 1:Relative)", "1;2"},
      {2103, "0", 1.5, 0, "Absolute Limit", "1.5"},
      {2103, "0", 12, 0, "Absolute Limit", "10"},
      {7000, "0;0", 0, 200, "Test Time(sec)", "60"},
      {9006, "0;0", 3.9, 0, "Frame Count", "3"},
      {9006, "Lot 7;1", 0, 0, "Title of File Name", "Lot 7"},
      {1102, "a.txt;1", 0, 0, "Sensor Edge Expansion 2mm", "True"},
      {1102, "a.txt;2", 0, 0, "Sensor Edge Expansion 2mm", "False"},
      {1102, "a.txt;1", -1.005, 100, "Low Limit(mm)", "-1.00"},
      {6002, "tool.exe", 0, 0, "Obx File", ""},
      {2000, "0001", 0, 0, "Hardware ID (HEX)", "00010000"},
      {2000, "abcdef0112345678", 0, 0, "Firmware ID (HEX)", "12345678"},
      {2000, "abcdef0112345678", 0, 0, "Hardware ID (HEX)", "ABCDEF01"},
      {2000, "0000000000000000zzzzzzzz", 0, 0, "TP Weight", "1"},
      {2000, "0000000000000000FFFFFFFF", 0, 0, "TP Weight", "1"},
      {2000, "00000000000000007FFFFFFF", 0, 0, "TP Weight", "127"},
      {2000, "000000000000000000000030", 0, 0, "TP Weight", "48"},
      {2000, "00000000000000000000000000000050", 0, 0, "TP Height", "79"},
  };
  for (const auto& c : cases) {
    // A new item for each case, because building a sheet may rewrite the string and limits it was
    // given.
    const auto item = inserted(c.code);
    item->setStrValue(c.string);
    item->setLowLimit(c.low);
    item->setHighLimit(c.high);
    const ItemDetailSheet sheet(item);
    EXPECT_EQ(shown(sheet, c.label), c.shown) << c.code << " " << c.string << " " << c.label;
  }
}

// Whatever a program file holds, a row shows what the run does with it, and UPDATE
// of another row leaves the held value as it was. The runs' readings, worked out
// from what each kind does: the parameter-file option is one of the exact values 1
// and 2 or else 0; the firmware item reboots on a low limit above 0 and backs up at
// a high limit above 0 and reboots above 1; the forced ISP and the bar-code
// countdown happen only on a field of exactly 1; the bar-code length is the field
// itself, 0 when missing.
TEST(ItemDetailSheet, ARowShowsWhatTheRunDoesWithWhatTheFileHolds) {
  // Each case is checked twice: first the row against what the run does, then the item after an
  // update that touched only the console switch. A row may therefore simplify what it shows, but
  // the sheet must still keep the original value for the store.
  const struct {
    const char* name;
    std::int32_t code;
    // Held values outside the row's own range are shown openly here. Bar-code lengths 0 and 60
    // appear as they are although the row allows 1 to 50, because the run would use them so. A
    // missing length, as in ";0", shows 0 and not the 19 of the default string.
    const char* string;
    // The firmware rows compare the double itself. Cutting off the fraction first would turn a
    // high limit of 0.5 into 0 and lose the backup, and would turn 1.5 into 1 and lose the reboot.
    // It also lets 1e300 show 2, whereas the parameter-file option has no whole number to show for
    // it and displays 1e+300.
    double low, high;
    const char* label;
    const char* shown;
  } cases[] = {
      {"option 2.5 programs as 0", 5000, "a.xmls", 2.5, 0,
       "0:N/A, 1:Reboot DUT, 2:Restore PFlash", "0"},
      {"option 3 programs as 0", 5000, "a.xmls", 3, 0, "0:N/A, 1:Reboot DUT, 2:Restore PFlash",
       "0"},
      {"option -1 programs as 0", 5000, "a.xmls", -1, 0,
       "0:N/A, 1:Reboot DUT, 2:Restore PFlash", "0"},
      {"option 2 keeps the calibration", 5000, "a.xmls", 2, 0,
       "0:N/A, 1:Reboot DUT, 2:Restore PFlash", "2"},
      {"an option beyond 32 bits is refused as held", 5000, "a.xmls", 1e300, 0,
       "0:N/A, 1:Reboot DUT, 2:Restore PFlash", "1e+300"},
      {"re-burn option 3 programs as 0", 5001, "a.xmls;3;1", 0, 0,
       "Reburn Option : 0:N/A, 1:Reboot DUT, 2:Restore PFlash", "0"},
      {"re-burn option 2 keeps the calibration", 5001, "a.xmls;2;1", 0, 0,
       "Reburn Option : 0:N/A, 1:Reboot DUT, 2:Restore PFlash", "2"},
      {"bypass calibration at 0.5", 5001, "a.xmls;0;0", 0.5, 0, "Bypass Calib Data", "True"},
      {"bypass AUTOCAL_GEN_CONF at 0.5", 5001, "a.xmls;0;0", 0, 0.5, "Bypass AUTOCAL_GEN_CONF",
       "True"},
      {"reboot at 0.5", 6000, "fw.bin", 0.5, 0, "Reboot DUT", "True"},
      {"no reboot at 0", 6000, "fw.bin", 0, 0, "Reboot DUT", "False"},
      {"backup at 0.5", 6000, "fw.bin", 0, 0.5, "Restore PFlash (2:Reboot DUT)", "1"},
      {"backup and reboot at 1.5", 6000, "fw.bin", 0, 1.5, "Restore PFlash (2:Reboot DUT)", "2"},
      {"backup and reboot at 7", 6000, "fw.bin", 0, 7, "Restore PFlash (2:Reboot DUT)", "2"},
      {"backup and reboot at 1e300", 6000, "fw.bin", 0, 1e300, "Restore PFlash (2:Reboot DUT)",
       "2"},
      {"backup without reboot at 1", 6000, "fw.bin", 0, 1, "Restore PFlash (2:Reboot DUT)", "1"},
      {"nothing at -0.5", 6000, "fw.bin", 0, -0.5, "Restore PFlash (2:Reboot DUT)", "0"},
      {"no forced ISP on 2", 6002, "t.exe;u.obx;2", 0, 0, "Force Using ISP", "False"},
      {"forced ISP on 1", 6002, "t.exe;u.obx;1", 0, 0, "Force Using ISP", "True"},
      {"bar-code length 0", 2200, "0;0", 0, 1, "Bar Code Length", "0"},
      {"bar-code length missing", 2200, ";0", 0, 1, "Bar Code Length", "0"},
      {"bar-code length 60", 2200, "60;0", 0, 1, "Bar Code Length", "60"},
      {"no countdown on 2", 2200, "19;2", 0, 1, "Use Countdown", "False"},
      {"countdown on 1", 2200, "19;1", 0, 1, "Use Countdown", "True"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto item = inserted(c.code);
    item->setStrValue(c.string);
    item->setLowLimit(c.low);
    item->setHighLimit(c.high);
    ItemDetailSheet sheet(item);
    EXPECT_EQ(shown(sheet, c.label), c.shown);
    // UPDATE after an edit of the console switch: what the file held stays.
    ASSERT_TRUE(sheet.endEdit(rowIndex(sheet, ItemDetailSheet::kEnableConsole), "False"));
    sheet.store();
    // Compared as text, so a missing length has to stay missing: ";0" must not come back as "0;0".
    EXPECT_EQ(item->getStrValue(), c.string);
    // Exact comparison is meant. A low limit of 0.5 is shown as True, and rebuilding it from the
    // row would store 1.
    EXPECT_EQ(item->getLowLimit(), c.low);
    // The parameter-file programming item stores its unused high limit as 0.
    EXPECT_EQ(item->getHighLimit(), c.code == 5000 ? 0 : c.high);
  }
}

// Follows one identity string through padding, two edits and the store. The string has four groups
// of eight hex digits without separators, so a group of the wrong length would shift the ones
// after it.
TEST(ItemDetailSheet, ShowingTheIdentityCheckPadsItsStringAndKeepsIt) {
  const auto item = inserted(2000);
  item->setStrValue("0001");
  ItemDetailSheet sheet(item);
  EXPECT_EQ(item->getStrValue(), "00010000000000000000000000000000");
  sheet.endEdit(rowIndex(sheet, "TP Weight"), "5");
  // Text that is not hex is not refused: the firmware ID ends up as FFFFFFFF, the row's Max.
  sheet.endEdit(rowIndex(sheet, "Firmware ID (HEX)"), "zz");
  sheet.store();
  // The groups are the held hardware ID, the FFFFFFFF from "zz", the weight 5 in eight digits, and
  // the height. The height stays 00000000 although its row shows 1, because that row was not
  // edited.
  EXPECT_EQ(item->getStrValue(), "00010000FFFFFFFF0000000500000000");
  EXPECT_EQ(item->getStrValue().substr(16, 8), "00000005");
}

// Expected state after the store, not the input; the input is the same for every case.
struct FixedCase {
  std::int32_t code;
  double low, high;
  const char* string;
  const char* name;  // the display name after UPDATE
};

// Storing without an edit is not neutral. Many codes overwrite limits, string or name with fixed
// values: 9003 turns the low limit 2.5 into 15, and 1002 clears both limits and stores "0". The
// five short-check codes keep the name "Mine", while the other codes listed take the sub-type's
// name, so 4000 becomes "ADC Level - Min" and not "Noise Test - Min".
TEST(ItemDetailSheet, UpdateAppliesEachCodesFixedValuesAndDisplayName) {
  // Shown with the string "" (or the default), low 2.5, high 70 and the display name
  // "Mine", then stored without an edit.
  const FixedCase cases[] = {
      {1002, 0, 0, "0", "Reset Device"},
      {2001, 0, 0, "0", "Get HW/SN/FW"},
      {2003, 0, 0, "0", "Check External Library"},
      {2000, 0, 0, "00000000000000000000000000000000", "Check FWID"},
      {4000, 2.5, 0, "0;0;0", "ADC Level - Min"},
      {4001, 0, 70, "0;0;0", "ADC Level - Max"},
      {5000, 2.5, 0, "0", "Program Flash (XMLS)"},
      {9000, 2.5, 70, "0", "Calibration"},
      {9003, 15, 70, "0;0;0;0;0", "Show Gaussian"},
      {9007, 15, 1, "0;0", "Local Min Check"},
      {1103, 2.5, 0, "0", "Inverse Edge Corner"},
      {2101, 0, 70, "0;1;0;0;0;0;0;0;0;0;0;0;0;0", "Mine"},
      {2100, 2.5, 70, "0;0;0;90;0;0;0;10;10;10;10;1;0;0;0", "Mine"},
      {2102, 2.5, 70, "0;0;0;0;0;0", "Mine"},
      {2103, 2.5, 70, "0;0;0;0;1;0;0;0", "Mine"},
      {2105, 0, 0, "8;0;0;0", "Mine"},
      {6003, 2.5, 70, "", "Check Recovery Firmware Exist"},
      {9008, 2.5, 70, "", "Remove Mask"},
      {9009, 2.5, 70, "", "Set Mask"},
      {90011, 2.5, 70, "", "Use Global Reference Image"},
      {2200, 2.5, 70, "19;0", "Get BarCode"},
      {7001, 2.5, 70, "20;10;0;0;0;480;270;1;0;60;3", "Draw Frame/Cross Advanced Test"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const auto item = inserted(c.code);
    item->setStrValue("");
    item->setLowLimit(2.5);
    item->setHighLimit(70);
    // A name that no code uses, so a kept name can be told from one the store has set.
    item->setTestName("Mine");
    // Building the sheet fills in the default string and the store then applies the fixed values;
    // the expected results need both steps.
    ItemDetailSheet(item).store();
    EXPECT_EQ(item->getLowLimit(), c.low);
    EXPECT_EQ(item->getHighLimit(), c.high);
    EXPECT_EQ(item->getStrValue(), c.string);
    EXPECT_EQ(item->getTestName(), c.name);
  }
}

// Edits of several rows are collected and stored together, with limits going to the item's limits
// and the others to their fields in the string.
TEST(ItemDetailSheet, EditedRowsAreStoredInTheirPlaces) {
  const auto item = inserted(3000);
  item->setStrValue("8;0;0;0;0");
  ItemDetailSheet sheet(item);
  // A single letter is enough for a switch: "f" counts as False here, and "t" as True below.
  sheet.endEdit(rowIndex(sheet, "Enable Log"), "f");
  sheet.endEdit(rowIndex(sheet, "Low Limit"), "120");
  // Numbers beyond the range are brought to the nearer bound: 70000 is stored as 65535, and the
  // sample size of -5 below as 1.
  sheet.endEdit(rowIndex(sheet, "High Limit"), "70000");
  sheet.endEdit(rowIndex(sheet, "Sample Size"), "-5");
  sheet.endEdit(rowIndex(sheet, "Save Test Rawdata"), "t");
  sheet.store();
  // The console switch was not edited and must stay on, which shows that the two switches are
  // stored separately.
  EXPECT_TRUE(item->getEnConsole());
  EXPECT_FALSE(item->getEnLog());
  EXPECT_EQ(item->getLowLimit(), 120);
  EXPECT_EQ(item->getHighLimit(), 65535);
  // Field 0 is the sample size, raised from -5 to 1, and field 3 is the raw data switch set by
  // "t". The fields between and after keep their 0.
  EXPECT_EQ(item->getStrValue(), "1;0;0;1;0");
  EXPECT_EQ(item->getTestName(), "Open Short - Avg");

  const auto spots = inserted(1101);
  spots->setStrValue("");
  ItemDetailSheet mm(spots);
  // Text that is not a number is read as 0, which lies within -100 to 100 and is therefore stored
  // as it is.
  mm.endEdit(rowIndex(mm, "Low Limit(mm)"), "abc");
  mm.endEdit(rowIndex(mm, "Hight Limit(mm)"), "-150");
  mm.store();
  EXPECT_EQ(spots->getLowLimit(), 0);
  EXPECT_EQ(spots->getHighLimit(), -100);
  // Neither of the two fields was in the string, so each is stored with the 0 its row showed.
  EXPECT_EQ(spots->getStrValue(), "0;0");
}

// Values that are merely shown limited must survive an update, otherwise opening an item and
// changing one switch would silently alter its test. Limits and string fields are checked in turn.
TEST(ItemDetailSheet, AValueShownLimitedIsNotRewrittenUnlessItsRowWasEdited) {
  const auto draw = inserted(7000);
  draw->setStrValue("0;0");
  draw->setHighLimit(200);
  {
    ItemDetailSheet sheet(draw);
    // The held 200 is shown as 60 although the row's Max is 300: what is shown has a lower ceiling
    // here than what may be typed.
    EXPECT_EQ(shown(sheet, "Test Time(sec)"), "60");
    sheet.endEdit(rowIndex(sheet, "Free Test"), "True");
    sheet.store();
    EXPECT_EQ(draw->getHighLimit(), 200);
    // Field 1 takes the edited Free Test switch; the test time is held in the high limit and is
    // not part of the string.
    EXPECT_EQ(draw->getStrValue(), "0;1");
  }
  {
    ItemDetailSheet sheet(draw);
    // 250 is above the 60 used for showing but within the Max of 300, so the edited row both shows
    // and stores it.
    sheet.endEdit(rowIndex(sheet, "Test Time(sec)"), "250");
    EXPECT_EQ(sheet.rows()[rowIndex(sheet, "Test Time(sec)")].value, "250");
    sheet.store();
    EXPECT_EQ(draw->getHighLimit(), 250);
  }

  const auto shortCheck = inserted(2100);
  // Of its seven fields, field 3 is below its minimum, field 5 above its maximum and field 6 not a
  // number; fields 7 to 14 are missing.
  shortCheck->setStrValue("0;0;0;5;0;30;x");
  shortCheck->setLowLimit(1.5);
  ItemDetailSheet sheet(shortCheck);
  EXPECT_EQ(shown(sheet, "Sample Channel(%)"), "90");
  EXPECT_EQ(shown(sheet, "CS Head Lines"), "24");
  EXPECT_EQ(shown(sheet, "Low Limit(%)"), "10");
  sheet.endEdit(rowIndex(sheet, "Show Result Matrix"), "1");
  sheet.store();
  // Held fields go back as they were; missing ones take what they showed.
  EXPECT_EQ(shortCheck->getStrValue(), "0;0;1;5;0;30;x;0;0;0;0;0;0;0;0");
  // The row showed 10, the lowest value it allows, but it was not edited, so the item keeps 1.5.
  EXPECT_EQ(shortCheck->getLowLimit(), 1.5);

  ItemDetailSheet again(shortCheck);
  // The row already shows 24, and 30 is brought down to 24 again, so the shown text does not
  // change. The field still goes from 30 to 24, which means that a row counts as edited because of
  // the edit and not because its text differs.
  again.endEdit(rowIndex(again, "CS Head Lines"), "30");
  again.store();
  EXPECT_EQ(testprogram::testitem::ParamText(shortCheck->getStrValue(), 5), "24");
}

// A plain item has no catalogue entry, so the sheet has no default string or fixed values to apply
// and must leave string, limits and name alone.
TEST(ItemDetailSheet, AnItemWithoutACodeShowsAndStoresItsSwitchesOnly) {
  const auto item = std::make_shared<TestItem>(0);
  item->setTestName("Own name");
  item->setStrValue("1;2");
  item->setLowLimit(4);
  ItemDetailSheet sheet(item);
  EXPECT_EQ(sheet.code(), 0);
  ASSERT_EQ(sheet.rows().size(), 2u);
  // Row 0 is the console switch, as the check on getEnConsole confirms, and "no" counts as False.
  sheet.endEdit(0, "no");
  sheet.store();
  EXPECT_FALSE(item->getEnConsole());
  EXPECT_TRUE(item->getEnLog());
  EXPECT_EQ(item->getStrValue(), "1;2");
  EXPECT_EQ(item->getLowLimit(), 4);
  EXPECT_EQ(item->getTestName(), "Own name");
}

// Parameters are joined by ';', so a file name holding one would push the later fields out of
// place. The refusal comes back as a message and an empty optional means accepted, for a chosen
// file as well as for typed text.
TEST(ItemDetailSheet, AChosenFileIsRefusedWhereItsSeparatorWouldSplitAField) {
  const auto compare = inserted(6001);
  compare->setStrValue("old.bin;1;2");
  ItemDetailSheet sheet(compare);
  const std::size_t bin = rowIndex(sheet, "BIN File");
  // Has to stop the test if empty, since the next line reads the dialog's title. Only file rows
  // have a dialog.
  ASSERT_TRUE(sheet.fileDialog(bin).has_value());
  EXPECT_EQ(sheet.fileDialog(bin)->title, "Load Firmware file");
  EXPECT_FALSE(sheet.fileDialog(rowIndex(sheet, "Reburn BIN File Times")).has_value());
  EXPECT_EQ(sheet.chooseFile(bin, "/station/a;b.bin", "/station"),
            std::optional<std::string_view>(kValueMustNotHoldSeparator));
  // A refused choice leaves the row as it was, so a later store cannot carry the bad name into the
  // string.
  EXPECT_EQ(sheet.rows()[bin].value, "old.bin");
  EXPECT_EQ(sheet.refusedEdit(bin, "x;y.bin"), std::optional<std::string_view>(kValueMustNotHoldSeparator));
  EXPECT_FALSE(sheet.chooseFile(bin, "/station/fw/new.bin", "/station").has_value());
  sheet.store();
  // The folder given as the base is cut off and slashes become backslashes, so /station/fw/new.bin
  // turns into \fw\new.bin. The two re-burn fields behind it stay in place.
  EXPECT_EQ(compare->getStrValue(), "\\fw\\new.bin;1;2");

  // The whole string of the programming item is one name: a ';' cannot split it.
  const auto program = inserted(6000);
  ItemDetailSheet whole(program);
  const std::size_t file = rowIndex(whole, "BIN File");
  EXPECT_FALSE(whole.refusedEdit(file, "a;b.bin").has_value());
  EXPECT_FALSE(whole.chooseFile(file, "/station/a;b.bin", "/station").has_value());
  whole.store();
  // A file directly in the base folder is stored as its bare name, without the leading backslash
  // that a file in a subfolder gets.
  EXPECT_EQ(program->getStrValue(), "a;b.bin");
  EXPECT_EQ(whole.refusedEdit(file, ""), std::optional<std::string_view>(kValueMustNotBeEmpty));
}

// The name given at insertion is not lasting for each kind. The noise item takes its sub-type's
// name at the first store, while the short-check item keeps its display name.
TEST(ItemDetailSheet, InsertedItemsTakeTheirCodesNamesAtTheFirstUpdate) {
  const auto noise = inserted(4000);
  EXPECT_EQ(noise->getTestName(), "Noise Test - Min");
  ItemDetailSheet(noise).store();
  EXPECT_EQ(noise->getTestName(), "ADC Level - Min");

  const auto disablePin = inserted(2102);
  ItemDetailSheet(disablePin).store();
  EXPECT_EQ(disablePin->getTestName(), "Short Test - CD use Disable Pin");

  // A drawing item is inserted with no parameters; showing it stores its defaults.
  const auto draw = inserted(7001);
  EXPECT_EQ(draw->getStrValue(), "");
  // Built only for its effect on the item; nothing is edited or stored, so the defaults must come
  // from showing it.
  const ItemDetailSheet shownOnce(draw);
  EXPECT_EQ(draw->getStrValue(), "20;10;0;0;0;480;270;1;0;60;3");
}

}  // namespace
