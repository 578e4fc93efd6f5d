/*
 * Feeds small XML programs to loadProgram and checks its return value, the message shown and the
 * items kept. A scripted UI is installed for each load and records the messages. Loading stops at
 * the first faulty element but keeps the program name and the items before it, while text without
 * a complete TestProgram root leaves neither name nor items.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/program/item_factory.h"
#include "engine/program/test_program.h"
#include "support/scripted_ui.h"

namespace testprogram {
namespace {

// The second item carries SubType 1, so checking that value later shows that the settings of kept
// items were read as well.
const std::string kTwoGood =
    "<TestItem><TestType>OpenShort</TestType><TestName>first</TestName></TestItem>"
    "<TestItem><TestType>ProgFlash</TestType><TestName>second</TestName>"
    "<SubType>1</SubType></TestItem>";
// Valid by itself. It follows the faulty element, so the item count would be 3 if loading went on
// after the error.
const std::string kNeverRead =
    "<TestItem><TestType>DrawBar</TestType><TestName>never</TestName></TestItem>";

TEST(ProgramLoad, EachCorruptElementIsToldOnceAndKeepsTheItemsBeforeIt) {
  // Type names are matched with their case, which makes progflash unknown. A number must fill its
  // whole element: 1a and "5 mm" are refused, not read as 1 and 5.
  const struct {
    std::string element;
    std::string message;
  } cases[] = {
      {"<TestItem><SubType>0</SubType><TestType>DrawBar</TestType></TestItem>",
       "Corrupted XML! TestType not defined"},
      {"<TestItem><TestType>DrawBar</TestType><LowLimit>1</LowLimit></TestItem>",
       "Corrupted XML! TestName not defined"},
      {"<TestItem><TestType>progflash</TestType><TestName>x</TestName></TestItem>",
       "Unknown Test Type: progflash"},
      {"<TestItem><TestType>DrawBar</TestType><TestName>x</TestName>"
       "<SubType>1a</SubType></TestItem>",
       "Corrupted XML! SubType is not a number: 1a"},
      {"<TestItem><TestType>DrawBar</TestType><TestName>x</TestName>"
       "<HighLimit>5 mm</HighLimit></TestItem>",
       "Corrupted XML! HighLimit is not a number: 5 mm"},
  };
  for (const auto& c : cases) {
    ScriptedUi ui;
    // Declared after ui, so it is destroyed first and the UI it refers to outlives the
    // installation.
    platform::ScopedUi installed(ui);
    TestProgram program;
    std::istringstream in("<TestProgram name='Line'>" + kTwoGood + c.element + kNeverRead +
                          "</TestProgram>");
    EXPECT_FALSE(program.loadProgram(in)) << c.element;
    // Stops the test unless there is exactly one message, as the checks below read entry 0.
    ASSERT_EQ(ui.messages().size(), 1u) << c.element;
    EXPECT_EQ(ui.messages()[0].text, c.message);
    EXPECT_EQ(ui.messages()[0].caption, "Lumivane GUI - Message");
    EXPECT_EQ(program.getProgramName(), "Line");
    ASSERT_EQ(program.getItemCount(), 2) << c.element;
    EXPECT_EQ(program.getTestItem(0)->getTestName(), "first");
    EXPECT_EQ(program.getTestItem(1)->getTestName(), "second");
    EXPECT_EQ(program.getTestItem(1)->get_SubType(), 1u);
  }
}

TEST(ProgramLoad, ADocumentThatIsNoProgramLoadsNothingAndEmptiesTheName) {
  // Empty text, XML cut off before its closing tags and a wrong root element all end in the same
  // message. The cut-off text does contain a name, yet the name is empty afterwards, so nothing of
  // it is taken over.
  for (const char* text : {"", "<TestProgram name='x'><TestItem>", "<Programme/>"}) {
    ScriptedUi ui;
    platform::ScopedUi installed(ui);
    TestProgram program;
    std::istringstream in(text);
    EXPECT_FALSE(program.loadProgram(in));
    ASSERT_EQ(ui.messages().size(), 1u) << text;
    EXPECT_EQ(ui.messages()[0].text, "Corrupted XML! TestProgram is not defined");
    EXPECT_EQ(program.getProgramName(), "");
    EXPECT_EQ(program.getItemCount(), 0);
  }
}

TEST(ProgramLoad, AWholeFileShowsNoMessage) {
  ScriptedUi ui;
  platform::ScopedUi installed(ui);
  TestProgram program;
  std::istringstream in("<TestProgram name='Line'>" + kTwoGood + "</TestProgram>");
  EXPECT_TRUE(program.loadProgram(in));
  EXPECT_TRUE(ui.shown().empty());
  EXPECT_EQ(program.getItemCount(), 2);
}

}  // namespace
}  // namespace testprogram
