#include "ui/core/item_catalogue.h"

#include <vector>

#include "engine/program/test_program.h"

namespace LumivaneGUI {
namespace {

// Every sub-type a kind gives an item code, kind by kind in the factory's order.
std::vector<CatalogueEntry> offeredSubTypes() {
  std::vector<CatalogueEntry> entries;
  for (const testprogram::KindDescription* kind : testprogram::itemKinds()) {
    for (const testprogram::SubTypeDescription& row : kind->subTypes) {
      if (row.code == 0) continue;
      entries.push_back({kind->kind, row.subType, row.name, row.displayName, row.code});
    }
  }
  return entries;
}

const std::vector<CatalogueEntry>& catalogue() {
  static const std::vector<CatalogueEntry> entries = offeredSubTypes();
  return entries;
}

}  // namespace

std::span<const CatalogueEntry> itemCatalogue() { return catalogue(); }

std::int32_t getTestIndex(std::string_view kindName, std::string_view subTypeName) {
  for (const auto& entry : catalogue()) {
    if (testprogram::canonicalTestType(entry.kind) == kindName &&
        entry.subTypeName == subTypeName) {
      return entry.code;
    }
  }
  return 0;
}

std::optional<CatalogueEntry> catalogueEntryOf(std::int32_t code) {
  for (const auto& entry : catalogue())
    if (entry.code == code) return entry;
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
