/*
 * Holds the fixed table that ties an item kind and sub-type to its names and its numeric code,
 * with the lookups over it in both directions. An item's two names lead to a code through
 * getTestIndex, and catalogueEntryOf leads from a code back to the entry. Picked entries become
 * real items through makeItem, either as a loose sample or inserted into a program. The table is
 * constant, so the lookups need no set-up.
 */
#include "ui/core/item_catalogue.h"

#include <array>

#include "engine/program/test_program.h"

namespace LumivaneGUI {
namespace {

using testprogram::ItemKind;

// The columns are kind, sub-type number, sub-type name, display name and code. The codes follow no
// formula (sub-type 15 has code 2000) and must stay unique, because catalogueEntryOf returns the
// first match. The detail sheet tests for the same numbers, so a code changed here must change
// there too. The array size must equal the number of rows: a larger one compiles, but pads the
// table with blank entries of code 0.
constexpr std::array<CatalogueEntry, 36> kCatalogue{{
    {ItemKind::ConnectDevice, 2, "Reset Device", "Reset Device", 1002},
    {ItemKind::DeviceInfo, 15, "Check FWID", "Check FWID", 2000},
    {ItemKind::DeviceInfo, 107, "Get HW/SN/FW", "Get HW/SN/FW", 2001},
    {ItemKind::DeviceInfo, 16, "Check External Library", "Check External Library", 2003},
    {ItemKind::ShortCheck, 0, "Short Check - Std", "Short Check - Std", 2100},
    {ItemKind::ShortCheck, 1, "Short Check - CD", "Short Check - CD", 2101},
    {ItemKind::ShortCheck, 2, "Short Check - CD use Disable Pin",
     "Short Test - CD use Disable Pin", 2102},
    {ItemKind::ShortCheck, 3, "Short Check - CS use Disable Pin(Ratio)",
     "Short Test - CS use Disable Pin(Ratio)", 2103},
    {ItemKind::ShortCheck, 5, "Short Check - CD use Disable Pin Merge",
     "Short Test - CD use Disable Pin Merge", 2105},
    {ItemKind::OpenShort, 0, "Open Short - Avg", "Open Short - Avg", 3000},
    {ItemKind::NoiseTest, 0, "ADC Level - Min", "Noise Test - Min", 4000},
    {ItemKind::NoiseTest, 1, "ADC Level - Max", "Noise Test - Max", 4001},
    {ItemKind::ProgFlash, 0, "Program Firmware", "Program Firmware", 6000},
    {ItemKind::ProgFlash, 1, "Compare Firmware", "Compare Firmware", 6001},
    {ItemKind::ProgFlash, 2, "Update Obx", "Update Obx", 6002},
    {ItemKind::ProgFlash, 3, "Check Recovery Firmware Exist", "Check Recovery Firmware Exist",
     6003},
    {ItemKind::SetupConfig, 0, "Program Flash (XMLS)", "Program Flash (XMLS)", 5000},
    {ItemKind::SetupConfig, 1, "Compare Flash (XMLS)", "Compare Flash (XMLS)", 5001},
    {ItemKind::DrawBar, 0, "Draw Test", "Draw Test", 7000},
    {ItemKind::DrawBar, 1, "Draw Frame/Cross Advanced Test", "Draw Frame/Cross Advanced Test",
     7001},
    {ItemKind::DrawBar, 2, "Draw Frame/Cross Simple Test", "Draw Frame/Cross Simple Test", 7002},
    {ItemKind::DrawBar, 3, "Four Points Test", "Four Points Test", 7003},
    {ItemKind::DrawBar, 4, "Ten Fingers Test", "Ten Touches Test", 7004},
    {ItemKind::TouchPanel, 0, "Calibration", "Calibration", 9000},
    {ItemKind::TouchPanel, 1, "Show Touch Data", "Show Touch Data", 9001},
    {ItemKind::TouchPanel, 3, "Show Gaussian", "Show Gaussian", 9003},
    {ItemKind::TouchPanel, 6, "Save Raw Data", "Save Raw Data", 9006},
    {ItemKind::TouchPanel, 7, "Local Min Check", "Local Min Check", 9007},
    {ItemKind::TouchPanel, 8, "Remove Mask", "Remove Mask", 9008},
    {ItemKind::TouchPanel, 9, "Set Mask", "Set Mask", 9009},
    // Five digits: the code is not 9011.
    {ItemKind::TouchPanel, 11, "Use Global Reference Image", "Use Global Reference Image", 90011},
    {ItemKind::PanelShift, 0, "Measure Spots", "Measure Spots", 1101},
    {ItemKind::PanelShift, 1, "Measure Edge Corner", "Measure Edge Corner", 1102},
    {ItemKind::PanelShift, 2, "Inverse Edge Corner", "Inverse Edge Corner", 1103},
    {ItemKind::BarCodeInfo, 0, "Get BarCode", "Get BarCode", 2200},
    {ItemKind::LineToLine, 0, "LineToLine - CD average diff", "LineToLine - CD average diff",
     3300},
}};

}  // namespace

// The table has static storage, so the span and references to its entries stay valid for the whole
// run.
std::span<const CatalogueEntry> itemCatalogue() { return kCatalogue; }

std::int32_t getTestIndex(std::string_view kindName, std::string_view subTypeName) {
  for (const auto& entry : kCatalogue) {
    // The match uses the sub-type name, not the display name: for the noise test "ADC Level - Min"
    // gives 4000, while "Noise Test - Min" gives 0.
    if (testprogram::canonicalTestType(entry.kind) == kindName &&
        entry.subTypeName == subTypeName) {
      return entry.code;
    }
  }
  return 0;
}

std::optional<CatalogueEntry> catalogueEntryOf(std::int32_t code) {
  for (const auto& entry : kCatalogue)
    if (entry.code == code) return entry;
  // A 0 from getTestIndex ends here, as no entry has that code.
  return std::nullopt;
}

std::shared_ptr<testprogram::testitem::TestItem> makeCatalogueSample(const CatalogueEntry& entry) {
  // The sample belongs to no program: it gets position 0, a placeholder name and null for the last
  // two arguments.
  return testprogram::makeItem(entry.kind, entry.subType, 0, "Default", nullptr, nullptr);
}

void insertCatalogueItem(testprogram::TestProgram& program, const CatalogueEntry& entry,
                         std::int32_t position) {
  // The program binds the controller object and the window handle as it adopts it.
  program.addBeforeTestItem(position, testprogram::makeItem(entry.kind, entry.subType, position,
                                                            entry.displayName, nullptr, nullptr));
  program.m_UpdateStatus = true;
}

}  // namespace LumivaneGUI
