#pragma once
// The items an engineer can insert into a program: one entry for each supported kind
// and sub-type, with the display name a new item gets, and the item code that picks
// an item's detail rows. The code comes from the kind name and the sub-type name
// alone; the display name plays no part in it.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "engine/program/item_factory.h"

namespace testprogram {
class TestProgram;
}

namespace LumivaneGUI {

struct CatalogueEntry {
  testprogram::ItemKind kind;
  std::uint32_t subType;
  std::string_view subTypeName;  // what the kind names the sub-type
  std::string_view displayName;  // the name a new item gets
  std::int32_t code;
};

// The picker's entries, in the order it lists them.
std::span<const CatalogueEntry> itemCatalogue();

// The item code of a kind name and a sub-type name (exact, case-sensitive); 0 for a
// pair the catalogue does not hold.
std::int32_t getTestIndex(std::string_view kindName, std::string_view subTypeName);

// The catalogue entry of an item code, or nullopt.
std::optional<CatalogueEntry> catalogueEntryOf(std::int32_t code);

// The sample the picker shows for an entry: its list label and description.
std::shared_ptr<testprogram::testitem::TestItem> makeCatalogueSample(const CatalogueEntry& entry);

// Makes the entry's item with its display name and inserts it before `position`
// (a position not below the item count puts it first), then marks the program as
// changed for the editor.
void insertCatalogueItem(testprogram::TestProgram& program, const CatalogueEntry& entry,
                         std::int32_t position);

}  // namespace LumivaneGUI
