/*
 * Holds the item catalogue to a hand-written table, then checks the lookup from names to item
 * codes and the insertion of a catalogue entry into a program. Table rows and catalogue entries
 * are turned into text by the same function, so one comparison covers kind, sub-type, both names,
 * code and order. The catalogue side is read from a sample item where it can be, so a wrong name
 * in the item itself shows up as well.
 */
#include "ui/core/item_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_core/test_item.h"
#include "engine/program/test_program.h"

namespace {

using namespace LumivaneGUI;

// The two names have different jobs: subTypeName is looked up together with the kind to get the
// code, displayName is what an inserted item is called. They may differ, as for code 4000, where
// the lookup name is "ADC Level - Min" and the display name "Noise Test - Min".
struct Entry {
  const char* kind;
  std::uint32_t subType;
  const char* subTypeName;
  const char* displayName;
  std::int32_t code;
};

// The picker's list, in its order, as the engineer sees it.
const Entry kExpected[] = {
    {"ConnectDevice", 2, "Reset Device", "Reset Device", 1002},
    {"DeviceInfo", 15, "Check FWID", "Check FWID", 2000},
    {"DeviceInfo", 107, "Get HW/SN/FW", "Get HW/SN/FW", 2001},
    {"DeviceInfo", 16, "Check External Library", "Check External Library", 2003},
    {"ShortCheck", 0, "Short Check - Std", "Short Check - Std", 2100},
    {"ShortCheck", 1, "Short Check - CD", "Short Check - CD", 2101},
    {"ShortCheck", 2, "Short Check - CD use Disable Pin", "Short Test - CD use Disable Pin", 2102},
    {"ShortCheck", 3, "Short Check - CS use Disable Pin(Ratio)",
     "Short Test - CS use Disable Pin(Ratio)", 2103},
    {"ShortCheck", 5, "Short Check - CD use Disable Pin Merge",
     "Short Test - CD use Disable Pin Merge", 2105},
    {"OpenShort", 0, "Open Short - Avg", "Open Short - Avg", 3000},
    {"NoiseTest", 0, "ADC Level - Min", "Noise Test - Min", 4000},
    {"NoiseTest", 1, "ADC Level - Max", "Noise Test - Max", 4001},
    {"ProgFlash", 0, "Program Firmware", "Program Firmware", 6000},
    {"ProgFlash", 1, "Compare Firmware", "Compare Firmware", 6001},
    {"ProgFlash", 2, "Update Obx", "Update Obx", 6002},
    {"ProgFlash", 3, "Check Recovery Firmware Exist", "Check Recovery Firmware Exist", 6003},
    {"SetupConfig", 0, "Program Flash (XMLS)", "Program Flash (XMLS)", 5000},
    {"SetupConfig", 1, "Compare Flash (XMLS)", "Compare Flash (XMLS)", 5001},
    {"DrawBar", 0, "Draw Test", "Draw Test", 7000},
    {"DrawBar", 1, "Draw Frame/Cross Advanced Test", "Draw Frame/Cross Advanced Test", 7001},
    {"DrawBar", 2, "Draw Frame/Cross Simple Test", "Draw Frame/Cross Simple Test", 7002},
    {"DrawBar", 3, "Four Points Test", "Four Points Test", 7003},
    {"DrawBar", 4, "Ten Fingers Test", "Ten Touches Test", 7004},
    {"TouchPanel", 0, "Calibration", "Calibration", 9000},
    {"TouchPanel", 1, "Show Touch Data", "Show Touch Data", 9001},
    {"TouchPanel", 3, "Show Gaussian", "Show Gaussian", 9003},
    {"TouchPanel", 6, "Save Raw Data", "Save Raw Data", 9006},
    {"TouchPanel", 7, "Local Min Check", "Local Min Check", 9007},
    {"TouchPanel", 8, "Remove Mask", "Remove Mask", 9008},
    {"TouchPanel", 9, "Set Mask", "Set Mask", 9009},
    {"TouchPanel", 11, "Use Global Reference Image", "Use Global Reference Image", 90011},
    {"PanelShift", 0, "Measure Spots", "Measure Spots", 1101},
    {"PanelShift", 1, "Measure Edge Corner", "Measure Edge Corner", 1102},
    {"PanelShift", 2, "Inverse Edge Corner", "Inverse Edge Corner", 1103},
    {"BarCodeInfo", 0, "Get BarCode", "Get BarCode", 2200},
    {"LineToLine", 0, "LineToLine - CD average diff", "LineToLine - CD average diff", 3300},
};

// All five values go into the text because the comparison works on whole strings: a value left out
// here could change in the catalogue without a failure.
std::string entryText(std::string_view kind, std::uint32_t subType, std::string_view subTypeName,
                      std::string_view displayName, std::int32_t code) {
  return std::string(kind) + " sub-type " + std::to_string(subType) + " \"" +
         std::string(subTypeName) + "\" inserted as \"" + std::string(displayName) +
         "\", code " + std::to_string(code);
}

// What differs between the table and the catalogue, entry by entry; empty when they
// hold the same entries in the same order.
std::string differences(const std::vector<std::string>& table,
                        const std::vector<std::string>& catalogue) {
  // Entries lacking on either side are collected first. A changed entry shows up twice, once as
  // missing in its old form and once as not in the table in its new one.
  std::string text;
  for (const std::string& want : table)
    if (std::ranges::find(catalogue, want) == catalogue.end()) text += "\n  missing: " + want;
  for (const std::string& got : catalogue)
    if (std::ranges::find(table, got) == table.end()) text += "\n  not in the table: " + got;
  // Order is looked at only when neither side lacks an entry, because one missing entry would
  // shift the ones after it and bury the real cause.
  if (text.empty()) {
    // Stops at the shorter list so that both indexes stay in range.
    for (std::size_t i = 0; i < table.size() && i < catalogue.size(); ++i) {
      if (table[i] != catalogue[i]) {
        text += "\n  entry " + std::to_string(i) + " is " + catalogue[i] + ", the table has " +
                table[i];
        // Only the first mismatch is reported, since one moved entry also displaces its
        // neighbours.
        break;
      }
    }
  }
  return text;
}

// The one place that holds the catalogue to its table: a kind added, dropped or moved
// fails here, with the entries that differ.
TEST(ItemCatalogue, ListsEverySupportedItemWithItsCode) {
  std::vector<std::string> table;
  for (const Entry& want : kExpected)
    table.push_back(
        entryText(want.kind, want.subType, want.subTypeName, want.displayName, want.code));
  std::vector<std::string> listed;
  for (const CatalogueEntry& entry : itemCatalogue()) {
    // The sample is the kind's own: its names are what the item code is looked up by.
    const auto sample = makeCatalogueSample(entry);
    // The text is built before the checks below so that their trace can name the entry that
    // failed.
    listed.push_back(entryText(sample->getXmlTestType(), sample->get_SubType(),
                               sample->getXmlTestName(), entry.displayName, entry.code));
    SCOPED_TRACE(listed.back());
    EXPECT_EQ(sample->getXmlTestType(), testprogram::canonicalTestType(entry.kind));
    EXPECT_EQ(sample->getXmlTestName(), entry.subTypeName);
    EXPECT_FALSE(sample->get_Type().empty());
    EXPECT_FALSE(sample->get_Description().empty());
  }
  const std::string differ = differences(table, listed);
  EXPECT_TRUE(differ.empty()) << "the item catalogue differs from the table of its entries:"
                              << differ;
  // The lookup is tested from the table's own names, so it does not depend on the catalogue being
  // right.
  for (const Entry& want : kExpected)
    EXPECT_EQ(getTestIndex(want.kind, want.subTypeName), want.code) << want.displayName;
}

TEST(ItemCatalogue, EveryOtherPairOfNamesHasNoCode) {
  // A pair without an item gives 0, so 0 cannot serve as the code of a real item. Both names must
  // match: "Open Short - Avg" is a known name, yet it has no code under "OpenShort_Adv".
  const std::pair<const char*, const char*> others[] = {
      {"SetupConfig", "Program Flash New (XMLS)"},
      {"DeviceInfo", "Check RefImg Status"},
      {"NoiseTest", "Noise Test - Min"},  // the display name plays no part
      {"NoiseTest", "adc level - min"},   // exact, case-sensitive
      {"OpenShort_Adv", "Open Short - Avg"},
      {"TestItem", "New Item"},
      {"", ""},
  };
  for (const auto& [kind, name] : others) EXPECT_EQ(getTestIndex(kind, name), 0) << kind << name;
  // Codes cannot be worked out as a base plus the sub-type. TouchPanel sub-type 9 has 9009, but
  // sub-type 11 has 90011, and 9000 + 11 = 9011 belongs to no entry.
  EXPECT_FALSE(catalogueEntryOf(9011).has_value());
  ASSERT_TRUE(catalogueEntryOf(90011).has_value());
  EXPECT_EQ(catalogueEntryOf(90011)->subType, 11u);
}

TEST(ItemCatalogue, InsertingPutsTheNewItemBeforeThePositionAndMarksTheProgram) {
  // The order builds up as noise alone, then open-short and noise, then short-check, open-short
  // and noise. The last call passes 2, the item count at that moment, and its item still lands at
  // index 0.
  testprogram::TestProgram program;
  insertCatalogueItem(program, *catalogueEntryOf(4000), 0);  // Noise Test - Min
  EXPECT_TRUE(program.m_UpdateStatus);
  // Cleared so that the later check can pass only if a further insertion sets the mark again.
  program.m_UpdateStatus = false;
  insertCatalogueItem(program, *catalogueEntryOf(3000), 0);  // Open Short - Avg before it
  // A position equal to the item count puts the new item first.
  insertCatalogueItem(program, *catalogueEntryOf(2102), program.getItemCount());
  ASSERT_EQ(program.getItemCount(), 3);
  EXPECT_TRUE(program.m_UpdateStatus);
  EXPECT_EQ(program.getTestItem(0)->getTestName(), "Short Test - CD use Disable Pin");
  EXPECT_EQ(program.getTestItem(1)->getXmlTestType(), "OpenShort");
  EXPECT_EQ(program.getTestItem(2)->getTestName(), "Noise Test - Min");
  // The item carries both names side by side; the display name given at insertion does not replace
  // the name used for the lookup.
  EXPECT_EQ(program.getTestItem(2)->getXmlTestName(), "ADC Level - Min");
  // The noise item went in at position 0 and now reports 2, so insertions must renumber the items
  // they push back.
  EXPECT_EQ(program.getTestItem(2)->get_Position(), 2);
}

}  // namespace
