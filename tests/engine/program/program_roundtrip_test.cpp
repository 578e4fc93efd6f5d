/*
 * Saves programs to text, loads the text into a second program and compares both the items and a
 * second save, so a field lost or altered on either side shows up. The items come from makeItem,
 * while small helpers wrap the stream calls and compare two items getter by getter. Other tests
 * feed in hand-written or station-made text to pin what loading fills in for absent elements, how
 * old type names are mapped and the exact form written back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/program/item_factory.h"
#include "engine/program/test_program.h"

namespace testprogram {
namespace {

struct KindCase {
  ItemKind kind;
  std::uint32_t subType;
};

// Sub-types that no kind describes: the kinds' own fallbacks.
const KindCase kUndescribed[] = {
    {ItemKind::ShortCheck, 4}, {ItemKind::OpenShort, 1},  {ItemKind::NoiseTest, 2},
    {ItemKind::PanelShift, 4}, {ItemKind::LineToLine, 1},
};

// Every sub-type each kind describes (every entry of the item catalogue among them),
// plus the undescribed ones above. The base kind stands first: its file form carries
// no sub-type or settings, so it takes sub-type 0 and keeps its defaults.
std::vector<KindCase> everyKind() {
  std::vector<KindCase> all{{ItemKind::Base, 0}};
  for (const KindDescription* kind : itemKinds()) {
    // Base is in the list from the start, so skipping it here keeps it from being added again with
    // sub-types its file form cannot carry.
    if (kind->kind == ItemKind::Base) continue;
    // Non-fatal because gtest's ASSERT macros need a function returning void; a kind without rows
    // is reported and the loop goes on.
    EXPECT_FALSE(kind->subTypes.empty()) << kind->name << " describes no sub-type";
    for (const SubTypeDescription& row : kind->subTypes) all.push_back({kind->kind, row.subType});
    for (const KindCase& c : kUndescribed)
      if (c.kind == kind->kind) all.push_back(c);
  }
  return all;
}

std::string save(const TestProgram& program) {
  std::ostringstream out;
  EXPECT_TRUE(program.saveProgram(out));
  return out.str();
}

// A failed load is reported with its text but does not stop the calling test.
void load(TestProgram& program, const std::string& xml) {
  std::istringstream in(xml);
  EXPECT_TRUE(program.loadProgram(in)) << xml;
}

// Everything the file carries and everything the kind's set-up derives from it.
void expectSameItem(const testitem::TestItem& a, const testitem::TestItem& b) {
  EXPECT_EQ(kindOfItem(a), kindOfItem(b));
  EXPECT_EQ(a.get_XML_TestType(), b.get_XML_TestType());
  EXPECT_EQ(a.get_XML_TestName(), b.get_XML_TestName());
  EXPECT_EQ(a.get_Type(), b.get_Type());
  EXPECT_EQ(a.get_Description(), b.get_Description());
  EXPECT_EQ(a.getTestName(), b.getTestName());
  EXPECT_EQ(a.get_Position(), b.get_Position());
  EXPECT_EQ(a.get_enConsole(), b.get_enConsole());
  EXPECT_EQ(a.get_enLog(), b.get_enLog());
  EXPECT_EQ(a.get_SubType(), b.get_SubType());
  // Limits are compared exactly, without a tolerance, so the file text must carry them in full.
  EXPECT_EQ(a.get_LowLimit(), b.get_LowLimit());
  EXPECT_EQ(a.get_HighLimit(), b.get_HighLimit());
  EXPECT_EQ(a.get_StrValue(), b.get_StrValue());
}

TEST(ProgramRoundTrip, EveryKindAndSubTypeLoadsBackAsItWasSaved) {
  TestProgram original;
  original.setProgramName("Every kind");
  const std::vector<KindCase> everyCase = everyKind();
  int n = 0;
  for (const auto& c : everyCase) {
    auto item = makeItem(c.kind, c.subType, 0, "Item " + std::to_string(n), nullptr, nullptr);
    // Half keep the kind's defaults, half carry edited settings.
    if (n % 2) {
      // For n = 3 the limits become 3.25 and -10.5 and the text "1;2;3". Low lies above high in
      // every edited item, so the round trip must keep the limits as given and not put them in
      // order.
      item->set_LowLimit(0.25 + n);
      item->set_HighLimit(-3.5 * n);
      item->set_StrValue("1;2;" + std::to_string(n));
      item->set_enLog(false);
    } else {
      item->set_enConsole(false);
    }
    // A new item always goes first: walk it down to the end to keep the table's order.
    original.addBeforeTestItem(-1, item);
    // The call returns true as long as the item moved, so the empty body is enough: item 3, put
    // ahead of items 0 to 2, has three to pass.
    while (original.moveDownTestItem(item)) {
    }
    ++n;
  }
  // Has to follow the last move, since expectSameItem compares positions too.
  original.updatePositions();
  const auto list = original.getTestList();
  ASSERT_EQ(list.size(), everyCase.size());

  const std::string first = save(original);
  TestProgram loaded;
  load(loaded, first);
  // Fatal on purpose: the loop below uses one index for both lists and would read past the end of
  // a shorter one.
  ASSERT_EQ(loaded.getItemCount(), original.getItemCount());
  EXPECT_EQ(loaded.getProgramName(), "Every kind");
  const auto loadedList = loaded.getTestList();
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(list[i]->get_Type() + " sub-type " + std::to_string(list[i]->get_SubType()));
    expectSameItem(*list[i], *loadedList[i]);
  }
  // Equal text also covers element order and anything written that expectSameItem does not look
  // at.
  EXPECT_EQ(save(loaded), first);
}

TEST(ProgramRoundTrip, AKindsDefaultsComeFromItsConstructorWhenTheFileOmitsThem) {
  TestProgram program;
  load(program,
       "<TestProgram name='p'><TestItem><TestType>ShortCheck</TestType><TestName>s</TestName>"
       "<SubType>1</SubType></TestItem></TestProgram>");
  const auto item = program.getTestItem(0);
  // The sub-type's title, not the file's TestName: that element holds "s", which belongs to
  // getTestName.
  EXPECT_EQ(item->get_XML_TestName(), "Short Check - CD");
  EXPECT_EQ(item->get_HighLimit(), 3000);
  EXPECT_EQ(item->get_StrValue(), "0;0;0;0;0;0;10;10;25;10;0;0;0;0");
}

TEST(ProgramRoundTrip, LegacyTypeNamesLoadAsTheirKindAndSaveUnderTheCanonicalName) {
  const struct {
    const char* legacy;
    ItemKind kind;
    const char* canonical;
  } cases[] = {{"OpenShort_Adv", ItemKind::OpenShort, "OpenShort"},
               {"OpenShort_Cell", ItemKind::OpenShort, "OpenShort"},
               {"NoiseTest_Adv", ItemKind::NoiseTest, "NoiseTest"}};
  for (const auto& c : cases) {
    TestProgram program;
    load(program, std::string("<TestProgram name='p'><TestItem><TestType>") + c.legacy +
                      "</TestType><TestName>n</TestName><SubType>0</SubType>"
                      "<LowLimit>12</LowLimit></TestItem></TestProgram>");
    ASSERT_EQ(program.getItemCount(), 1) << c.legacy;
    EXPECT_EQ(kindOfItem(*program.getTestItem(0)), c.kind) << c.legacy;
    const auto xml = save(program);
    // The search includes both tags because "OpenShort" is also the start of "OpenShort_Adv"; the
    // bare word would be found even if the old name were still written.
    EXPECT_NE(xml.find(std::string("<TestType>") + c.canonical + "</TestType>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find(c.legacy), std::string::npos) << xml;
    EXPECT_NE(xml.find("<LowLimit>12</LowLimit>"), std::string::npos) << xml;
  }
}

TEST(ProgramRoundTrip, NamesWithQuotesAmpersandsAndAngleBracketsSurvive) {
  // Holds all five characters for which XML predefines an entity. It serves as program name and as
  // item name, which the file stores in different places: an attribute and element text.
  const std::string odd = "Cell \"A\" & <B> 'c'";
  TestProgram program;
  program.setProgramName(odd);
  program.addBeforeTestItem(0, makeItem(ItemKind::OpenShort, 0, 0, odd, nullptr, nullptr));
  const auto xml = save(program);
  TestProgram loaded;
  load(loaded, xml);
  EXPECT_EQ(loaded.getProgramName(), odd);
  ASSERT_EQ(loaded.getItemCount(), 1);
  EXPECT_EQ(loaded.getTestItem(0)->getTestName(), odd);
  EXPECT_EQ(save(loaded), xml);
}

TEST(ProgramRoundTrip, ABaseItemIsWrittenWithFourElementsAndTakesTheSubTypeBeforeIt) {
  TestProgram program;
  load(program,
       "<TestProgram name='p'>"
       "<TestItem><TestType>TouchPanel</TestType><TestName>t</TestName><SubType>7</SubType>"
       "</TestItem>"
       "<TestItem><TestType>TestItem</TestType><TestName>b</TestName>"
       "<EnableLog>FALSE</EnableLog></TestItem></TestProgram>");
  ASSERT_EQ(program.getItemCount(), 2);
  const auto base = program.getTestItem(1);
  EXPECT_EQ(kindOfItem(*base), ItemKind::Base);
  // The base element has no SubType of its own, so the 7 can only come from the TouchPanel element
  // before it.
  EXPECT_EQ(base->get_SubType(), 7u);
  EXPECT_FALSE(base->get_enLog());
  const auto xml = save(program);
  const auto at = xml.find("<TestType>TestItem</TestType>");
  ASSERT_NE(at, std::string::npos);
  // Compares through to the end of the text, so an extra element, other indentation or a missing
  // last newline fails. EnableConsole was absent from the input and is written as its default, and
  // FALSE comes back as False.
  EXPECT_EQ(xml.substr(at),
            "<TestType>TestItem</TestType>\n    <TestName>b</TestName>\n"
            "    <EnableConsole>True</EnableConsole>\n    <EnableLog>False</EnableLog>\n"
            "  </TestItem>\n</TestProgram>\n");
}

// A program as a Windows station wrote it: byte-order mark, CR LF, legacy names.
TEST(ProgramRoundTrip, AStationsFileLoadsAndIsWrittenBackInTheCanonicalForm) {
  // Binary mode hands the byte-order mark and CR LF to loadProgram untouched; text mode on Windows
  // would turn CR LF into LF first.
  std::ifstream file(LV_FIXTURES_DIR "/programs/legacy_station.lvcf", std::ios::binary);
  ASSERT_TRUE(file);
  TestProgram program;
  ASSERT_TRUE(program.loadProgram(file));
  EXPECT_EQ(program.getProgramName(), "Line 4 & \"B\" <final>");
  const std::vector<ItemKind> kinds = {ItemKind::ConnectDevice, ItemKind::OpenShort,
                                       ItemKind::OpenShort,     ItemKind::NoiseTest,
                                       ItemKind::ShortCheck,    ItemKind::Base,
                                       ItemKind::TouchPanel,    ItemKind::ProgFlash};
  ASSERT_EQ(program.getItemCount(), static_cast<int>(kinds.size()));
  for (int i = 0; i < program.getItemCount(); ++i) {
    EXPECT_EQ(kindOfItem(*program.getTestItem(i)), kinds[static_cast<std::size_t>(i)]) << i;
  }
  const auto cell = program.getTestItem(2);
  EXPECT_TRUE(cell->get_enConsole());
  EXPECT_FALSE(cell->get_enLog());
  EXPECT_EQ(cell->get_StrValue(), "16;0;0;0;0");
  EXPECT_EQ(program.getTestItem(1)->get_HighLimit(), 2.5);
  EXPECT_EQ(program.getTestItem(5)->get_SubType(), 1u);  // from the element before
  EXPECT_EQ(program.getTestItem(7)->get_StrValue(), "fw\\RQX441X_1330.bin");

  const auto xml = save(program);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 proves
  // that nothing, not even a byte-order mark, precedes the declaration.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0), 0u);
  for (const char* legacy : {"_Adv", "_Cell", "\r"}) EXPECT_EQ(xml.find(legacy), std::string::npos);
  TestProgram again;
  load(again, xml);
  // The canonical form must be stable: loading and saving it once more changes nothing.
  EXPECT_EQ(save(again), xml);
}

TEST(ProgramRoundTrip, AnEmptyProgramKeepsItsName) {
  TestProgram program;
  program.setProgramName("Nothing yet");
  TestProgram loaded;
  load(loaded, save(program));
  EXPECT_EQ(loaded.getProgramName(), "Nothing yet");
  EXPECT_EQ(loaded.getItemCount(), 0);
}

}  // namespace
}  // namespace testprogram
