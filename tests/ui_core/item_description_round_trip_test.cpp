/*
 * Checks that the detail sheet and the kind descriptions agree on where each parameter lives in an
 * item's string. Every sub-type with a code is taken from the descriptions, its field rows are
 * edited one at a time through the sheet, and the stored string is read back by the same
 * description. The last test reads one value through the item's own accessor instead, because a
 * description that is wrong on both sides would pass the others.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine_core/item_kind_description.h"
#include "engine_core/test_item.h"
#include "engine_core/test_item_params.h"
#include "engine/program/item_factory.h"
#include "panel/touch/touch_panel.h"
#include "ui/core/item_detail_sheet.h"

namespace {

using namespace LumivaneGUI;
using testprogram::ItemRow;
using testprogram::KindDescription;
using testprogram::RowSource;
using testprogram::SubTypeDescription;
using testprogram::testitem::ParamText;

struct Offered {
  const KindDescription* kind;
  const SubTypeDescription* subType;
};

// Sub-types with code 0 are left out. The result points into the description tables and copies
// nothing, so it must not outlive them.
std::vector<Offered> offeredSubTypes() {
  std::vector<Offered> all;
  for (const KindDescription* kind : testprogram::itemKinds())
    for (const SubTypeDescription& row : kind->subTypes)
      if (row.code != 0) all.push_back({kind, &row});
  return all;
}

std::shared_ptr<testprogram::testitem::TestItem> inserted(const Offered& offered) {
  return testprogram::makeItem(offered.kind->kind, offered.subType->subType, 0,
                               offered.subType->displayName, nullptr, nullptr);
}

struct Edit {
  std::string typed;
  std::string stored;  // the field's text once UPDATE has stored it
};

// A value the row does not hold yet, so that a store into any other field shows.
Edit differentValue(const DetailRow& row) {
  switch (rowKindOf(row.min, row.max)) {
    // Switch rows show words but store digits, so the typed and the stored text differ: "True"
    // becomes "1".
    case RowKind::Switch:
      return row.value == kTrue ? Edit{"False", "0"} : Edit{"True", "1"};
    case RowKind::Integer: {
      // Both ends of the range are accepted unchanged, so the stored text equals the typed one. A
      // row of 1 to 32 showing 8 gets 32, and one already showing 32 gets 1.
      const std::string other = row.value == row.max ? row.min : row.max;
      return {other, other};
    }
    default:
      return {"edited.name", "edited.name"};
  }
}

TEST(ItemDescriptionRoundTrip, FieldRowsOfASubTypeNeverShareAField) {
  for (const Offered& offered : offeredSubTypes()) {
    std::set<std::int32_t> indices;
    for (const ItemRow& row : offered.subType->rows) {
      if (row.source != RowSource::Field) continue;
      // insert reports false for an index already in the set, which means that two rows would
      // overwrite each other's value.
      EXPECT_TRUE(indices.insert(row.index).second)
          << offered.subType->name << ": field " << row.index << " again for " << row.label;
    }
  }
}

// Each field row edited alone: UPDATE stores the value where the kind's description
// reads it, and leaves every other field as it was shown.
TEST(ItemDescriptionRoundTrip, AnEditedFieldIsReadBackThroughTheSameDescription) {
  for (const Offered& offered : offeredSubTypes()) {
    const std::size_t rowCount = ItemDetailSheet(inserted(offered)).rows().size();
    for (std::size_t r = 0; r < rowCount; ++r) {
      // A fresh item for each row keeps earlier edits out of the string being checked.
      auto item = inserted(offered);
      ItemDetailSheet sheet(item);
      const DetailRow& edited = sheet.rows()[r];
      if (edited.spec == nullptr || edited.spec->source != RowSource::Field) continue;
      SCOPED_TRACE(std::string(offered.subType->name) + " / " + edited.label);
      const ItemRow& field = *edited.spec;
      // Worked out before endEdit, which changes the value this row shows.
      const Edit edit = differentValue(edited);
      ASSERT_TRUE(sheet.endEdit(r, edit.typed));
      sheet.store();

      const std::string& stored = item->getStrValue();
      EXPECT_EQ(testprogram::FieldText(stored, field), edit.stored);
      if (rowKindOf(edited.min, edited.max) != RowKind::FileOrText) {
        EXPECT_EQ(testprogram::FieldInt(stored, field), std::stoi(edit.stored));
      }
      for (const DetailRow& other : sheet.rows()) {
        // The edited row is recognised by its address, which works because both references point
        // into the rows of the same sheet. Rows without held text have nothing to compare with.
        if (&other == &edited || other.spec == nullptr || !other.heldText ||
            other.spec->source != RowSource::Field)
          continue;
        EXPECT_EQ(ParamText(stored, static_cast<std::size_t>(other.spec->index)), *other.heldText)
            << other.label;
      }
    }
  }
}

// The kind's own parsing, not only its description, takes what the editor stored.
TEST(ItemDescriptionRoundTrip, TheLocalMinThresholdTheEditorStoresIsTheOneTheKindUses) {
  auto item = testprogram::makeItem(testprogram::ItemKind::TouchPanel, 7, 0, "Local Min Check",
                                    nullptr, nullptr);
  ItemDetailSheet sheet(item);
  for (std::size_t r = 0; r < sheet.rows().size(); ++r) {
    // The spelling must match the row's label exactly. Without a match nothing is edited, and the
    // check for 42 is what reveals it.
    if (sheet.rows()[r].label == "Theshold %") {
      ASSERT_TRUE(sheet.endEdit(r, "42"));
    }
  }
  sheet.store();
  // A cast to a reference throws if the factory made another type, so the test cannot go on with
  // the wrong item.
  const auto& touch = dynamic_cast<const testprogram::testitem::TouchPanel&>(*item);
  EXPECT_EQ(touch.localMinThresholdPercent(), 42);
}

}  // namespace
