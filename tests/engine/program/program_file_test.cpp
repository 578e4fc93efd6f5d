/*
 * Checks the program file format in both directions: numbers to and from text, the exact XML that
 * is written, and what the reader makes of sound, odd and corrupt documents. The reader reports
 * trouble through the error text of its result and keeps the items read up to that point, so the
 * tests look at error, items and program name together. Which test types exist is decided by a
 * predicate passed to the reader; here it is onlyKnown, reached through read().
 */
#include "engine/program/program_file.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>

namespace testprogram {
namespace {

// The comparison is exact, so openshort in lower case counts as unknown, which one of the corrupt
// cases relies on.
bool onlyKnown(std::string_view type) { return type == "OpenShort" || type == "TestItem"; }

ProgramFileContent read(const std::string& xml) {
  std::istringstream in(xml);
  return readProgramFile(in, onlyKnown);
}

TEST(ProgramFileNumbers, LimitsUseThePlainDecimalFormWithFifteenDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{300, "300"},   {2.5, "2.5"},   {0, "0"},     {-1.5, "-1.5"},
               {0.1, "0.1"},   {1e20, "1e+20"}, {65500, "65500"},
               {1.0 / 3.0, "0.333333333333333"}};
  // The round trip is compared with the printed text, not with the original value: one third cut
  // to 15 digits reads back as a slightly different double.
  for (const auto& c : cases) {
    EXPECT_EQ(formatLimit(c.value), c.text) << c.value;
    EXPECT_EQ(parseLimit(formatLimit(c.value)), std::stod(c.text)) << c.text;
  }
}

TEST(ProgramFileNumbers, ReadingAcceptsOnlyWholeFiniteNumbers) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {{" 300 ", 300.0}, {"+2.5", 2.5},         {"-.5", -0.5},        {"1E+3", 1000.0},
               {"2,5", {}},      {"abc", {}},           {"", {}},             {"12a", {}},
               {"nan", {}},      {"inf", {}},           {"+-1", {}},          {"0x10", {}}};
  // Spaces around a number and one leading plus are accepted, but the rest of the text must belong
  // to the number. Hex, nan and inf are refused although common library conversions take them, and
  // so is a decimal comma.
  for (const auto& c : cases) EXPECT_EQ(parseLimit(c.text), c.value) << c.text;

  EXPECT_EQ(parseSubType("7"), 7u);
  EXPECT_EQ(parseSubType(" 107 "), 107u);
  // The largest 32-bit value still fits; one more is refused instead of wrapping, as is a negative
  // number.
  EXPECT_EQ(parseSubType("4294967295"), 4294967295u);
  for (const char* bad : {"-1", "4294967296", "1.0", "", "two", "+-3"})
    EXPECT_EQ(parseSubType(bad), std::nullopt) << bad;
}

// A station whose locale writes decimal commas still writes and reads points.
TEST(ProgramFileNumbers, TheStationLocaleDoesNotChangeTheForm) {
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The locale takes ownership of the facet, so it needs no delete. The stream has to be built
  // after this line, because a stream takes the global locale at its construction.
  const auto previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
  std::ostringstream out;
  writeProgramFile(out, "P", {{"OpenShort", "a", true, true, true, 0, 2.5, 1.5, ""}});
  std::locale::global(previous);
  EXPECT_NE(out.str().find("<LowLimit>2.5</LowLimit>"), std::string::npos) << out.str();
  EXPECT_EQ(read(out.str()).items.at(0).lowLimit, 2.5);
}

TEST(ProgramFileWriting, HasTheDeclarationTwoSpaceIndentAndTheElementOrder) {
  std::ostringstream out;
  writeProgramFile(out, "Line \"A\" & <B>",
                   {{"OpenShort", "Open", true, false, true, 0, 300, 2.5, "8;0;0;0;0"},
                    {"TestItem", "Base", false, true, false, 0, 0, 0, ""}});
  // Compared as one string, so a change of order, spacing or letter case fails. In the name
  // attribute the quotes, the ampersand and the opening bracket are escaped while the closing
  // bracket stays. The second item, of type TestItem, ends after EnableLog, without sub type,
  // limits or text. The limits are written as given, even with the low one above the high one.
  EXPECT_EQ(out.str(),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<TestProgram name=\"Line &quot;A&quot; &amp; &lt;B>\">\n"
            "  <TestItem>\n"
            "    <TestType>OpenShort</TestType>\n"
            "    <TestName>Open</TestName>\n"
            "    <EnableConsole>True</EnableConsole>\n"
            "    <EnableLog>False</EnableLog>\n"
            "    <SubType>0</SubType>\n"
            "    <LowLimit>300</LowLimit>\n"
            "    <HighLimit>2.5</HighLimit>\n"
            "    <StrValue>8;0;0;0;0</StrValue>\n"
            "  </TestItem>\n"
            "  <TestItem>\n"
            "    <TestType>TestItem</TestType>\n"
            "    <TestName>Base</TestName>\n"
            "    <EnableConsole>False</EnableConsole>\n"
            "    <EnableLog>True</EnableLog>\n"
            "  </TestItem>\n"
            "</TestProgram>\n");
}

TEST(ProgramFileWriting, AnEmptyProgramIsTheNamedRootAlone) {
  std::ostringstream out;
  writeProgramFile(out, "Empty", {});
  const auto content = read(out.str());
  EXPECT_EQ(content.programName, "Empty");
  EXPECT_TRUE(content.items.empty());
  // An empty program is valid: it has a name and no error, unlike a document without the root
  // element.
  EXPECT_TRUE(content.error.empty());
  EXPECT_NE(out.str().find("<TestProgram name=\"Empty\""), std::string::npos);
  EXPECT_EQ(out.str().find("TestItem"), std::string::npos);
}

TEST(ProgramFileReading, SwitchesAreFalseOnlyForTheWordFalse) {
  const struct {
    const char* text;
    bool value;
  } cases[] = {{"FALSE", false}, {"false", false}, {"False", false}, {"0", true},
               {"no", true},     {"", true},        {"True", true},   {" false", true}};
  for (const auto& c : cases) {
    const auto content = read(std::string("<TestProgram><TestItem><TestType>OpenShort</TestType>"
                                          "<TestName>x</TestName><EnableLog>") +
                              c.text + "</EnableLog></TestItem></TestProgram>");
    ASSERT_EQ(content.items.size(), 1u) << c.text;
    // The case of the letters is ignored but spaces are not trimmed, so false with a leading space
    // switches the log on, as do 0 and an empty element.
    EXPECT_EQ(content.items[0].enLog, c.value) << c.text;
  }
}

TEST(ProgramFileReading, TheSubTypeCarriesOverFromTheElementBefore) {
  const auto content = read(
      "<TestProgram name='n'>"
      "<TestItem><TestType>TestItem</TestType><TestName>a</TestName></TestItem>"
      "<TestItem><TestType>OpenShort</TestType><TestName>b</TestName><SubType>3</SubType>"
      "<SubType>4</SubType></TestItem>"
      "<TestItem><TestType>TestItem</TestType><TestName>c</TestName></TestItem>"
      "</TestProgram>");
  ASSERT_EQ(content.items.size(), 3u);
  // Nothing comes before the first item, so it starts from 0. The second is constructed with the
  // first SubType it states, 3, and then set to 4.
  EXPECT_EQ(content.items[0].constructorSubType, 0u);
  EXPECT_EQ(content.items[1].constructorSubType, 3u);
  EXPECT_EQ(content.items[1].subType, 4u);  // the last one the element states wins
  // What carries over is the 3 the previous item was constructed with, not its final 4. The item's
  // own subType stays unset, which tells an inherited value from a stated one.
  EXPECT_EQ(content.items[2].constructorSubType, 3u);
  EXPECT_EQ(content.items[2].subType, std::nullopt);
}

TEST(ProgramFileReading, CommentsAndWhitespaceAreNotItems) {
  const auto content = read(
      "<?xml version='1.0'?>\n<TestProgram name='n'>\n  <!-- first -->\n"
      "  <TestItem>\n  <!-- x -->\n    <TestType>OpenShort</TestType>\n"
      "    <TestName> spaced </TestName>\n    <StrValue> </StrValue>\n  </TestItem>\n"
      "</TestProgram>\n");
  ASSERT_TRUE(content.error.empty()) << content.error;
  ASSERT_EQ(content.items.size(), 1u);
  // Spaces between elements vanish, but inside a value they are content and are kept, even when
  // the value is a single space.
  EXPECT_EQ(content.items[0].testName, " spaced ");
  EXPECT_EQ(content.items[0].strValue, " ");
}

TEST(ProgramFileReading, CorruptElementsStopReadingAndKeepTheItemsBefore) {
  const std::string good =
      "<TestItem><TestType>OpenShort</TestType><TestName>ok</TestName></TestItem>";
  const std::string after =
      "<TestItem><TestType>OpenShort</TestType><TestName>never</TestName></TestItem>";
  // The first case holds both required elements in the wrong order: the type has to precede the
  // name. An unreadable number is quoted in the message as it stands, so an empty limit leaves
  // nothing after the colon.
  const struct {
    std::string element;
    std::string message;
  } cases[] = {
      {"<TestItem><TestName>x</TestName><TestType>OpenShort</TestType></TestItem>",
       "Corrupted XML! TestType not defined"},
      {"<TestItem/>", "Corrupted XML! TestType not defined"},
      {"<TestItem><TestType>OpenShort</TestType><SubType>0</SubType></TestItem>",
       "Corrupted XML! TestName not defined"},
      {"<TestItem><TestType>OpenShort</TestType></TestItem>",
       "Corrupted XML! TestName not defined"},
      {"<TestItem><TestType>openshort</TestType><TestName>x</TestName></TestItem>",
       "Unknown Test Type: openshort"},
      {"<TestItem><TestType>OpenShort</TestType><TestName>x</TestName>"
       "<SubType>two</SubType></TestItem>",
       "Corrupted XML! SubType is not a number: two"},
      {"<TestItem><TestType>OpenShort</TestType><TestName>x</TestName>"
       "<LowLimit>1,5</LowLimit></TestItem>",
       "Corrupted XML! LowLimit is not a number: 1,5"},
      {"<TestItem><TestType>OpenShort</TestType><TestName>x</TestName>"
       "<HighLimit></HighLimit></TestItem>",
       "Corrupted XML! HighLimit is not a number: "},
  };
  for (const auto& c : cases) {
    const auto content = read("<TestProgram name='n'>" + good + c.element + after + "</TestProgram>");
    EXPECT_EQ(content.error, c.message) << c.element;
    // The bad element sits between two good ones; a single item shows that reading stopped there
    // and did not go on to the last. The program name read from the root survives the error.
    ASSERT_EQ(content.items.size(), 1u) << c.element;
    EXPECT_EQ(content.items[0].testName, "ok");
    EXPECT_EQ(content.programName, "n");
  }
}

TEST(ProgramFileReading, ADocumentWithoutAProgramLoadsNothingAndClearsTheName) {
  // The third text names its program but is never closed, so the document fails as a whole and the
  // name is not taken over.
  for (const char* text : {"", "not xml", "<TestProgram name='x'><TestItem>", "<Other/>"}) {
    const auto content = read(text);
    EXPECT_EQ(content.error, "Corrupted XML! TestProgram is not defined") << text;
    EXPECT_EQ(content.programName, "") << text;
    EXPECT_TRUE(content.items.empty());
  }
  const auto unnamed = read("<TestProgram/>");
  EXPECT_TRUE(unnamed.error.empty());
  // A root without a name leaves the name unset, whereas the failures above set it to an empty
  // string; the two must stay distinguishable.
  EXPECT_EQ(unnamed.programName, std::nullopt);
}

}  // namespace
}  // namespace testprogram
