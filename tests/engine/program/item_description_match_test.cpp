// A kind's description and the item its constructor makes tell the same story: the
// catalogue, the editor and the file format read the description, the run reads the
// item, so a default written twice must be written alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/program/item_factory.h"
#include "engine_core/test_item.h"

namespace testprogram {
namespace {

struct Described {
  const KindDescription* kind;
  const SubTypeDescription* subType;
};

std::vector<Described> everyDescribedSubType() {
  std::vector<Described> all;
  for (const KindDescription* kind : itemKinds())
    for (const SubTypeDescription& row : kind->subTypes) all.push_back({kind, &row});
  return all;
}

TEST(ItemDescriptionMatch, ANewItemStartsAsItsDescriptionSays) {
  const std::vector<Described> all = everyDescribedSubType();
  ASSERT_FALSE(all.empty());
  for (const Described& d : all) {
    SCOPED_TRACE(std::string(d.kind->name) + " sub-type " + std::to_string(d.subType->subType) +
                 " \"" + std::string(d.subType->name) + "\"");
    const auto item = makeItem(d.kind->kind, d.subType->subType, 0, "Default", nullptr, nullptr);
    EXPECT_EQ(kindOfItem(*item), d.kind->kind);
    EXPECT_EQ(item->get_XML_TestType(), d.kind->name);
    EXPECT_EQ(item->get_XML_TestName(), d.subType->name);
    EXPECT_EQ(item->get_SubType(), d.subType->subType);
    EXPECT_EQ(item->get_Description(), d.subType->description);
    EXPECT_EQ(item->get_StrValue(), d.subType->params);
    EXPECT_EQ(item->get_LowLimit(), d.subType->low) << "low limit";
    EXPECT_EQ(item->get_HighLimit(), d.subType->high) << "high limit";
  }
}

}  // namespace
}  // namespace testprogram
