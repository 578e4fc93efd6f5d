#include "engine_core/test_item.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "engine_core/test_item_params.h"
#include "platform/trace_sink.h"
#include "platform/virtual_clock.h"
#include "support/scripted_ui.h"

namespace testprogram::testitem {
namespace {

using std::chrono::milliseconds;

// A kind that exposes the base's protected run helpers.
class ProbeItem : public TestItem {
 public:
  using TestItem::TestItem;
  bool prologue(std::int32_t steps) { return RunPrologue("ProbeItem", steps); }
  void begin(std::int32_t steps) { BeginRun("ProbeItem", steps); }
  void failWith(std::uint32_t code) { Fail(code, "an earlier run"); }
  void notAvailable() { FailNotAvailable("ProbeItem", 8); }
  double result() const { return m_Result; }
  void setState(t_TState s) { m_TestState = s; }
  void setBypass() { m_BypassRefImg = true; }
};

// One controller state for a test row. The model is what CheckModel should return; the prologue
// rows leave it 0 because they don't look at it.
struct Attachment {
  const char* type;
  bool touch;
  bool custom;
  bool bootReady;
  bool recovery;  // vendor 0xFFFF, product 1, firmware 0x13302FFE
  std::int32_t model;
};

class ControllerFixture : public ::testing::Test {
 protected:
  // Sets each of the fields the rows vary, so one device object can serve row after row. The else
  // branch matters: without it a recovery row's identity would stay and let the rows after it
  // pass.
  void attach(const Attachment& a) {
    device.set_ControllerType(a.type);
    device.m_HidTouch->deviceAttached = a.touch;
    device.m_HidCustom->deviceAttached = a.custom;
    device.set_DeviceBootReady(a.bootReady);
    if (a.recovery) {
      device.m_Parameters.setMyUsbVid(0xFFFF);
      device.m_Parameters.setMyUsbPid(1);
      device.set_firmwareId(0x13302FFE);
    } else {
      device.m_Parameters.setMyUsbVid(0x2A94);
      device.m_Parameters.setMyUsbPid(0x0404);
      device.set_firmwareId(0x13302177);
    }
  }

  platform::VirtualClock clock;
  platform::ScopedClock scoped{clock};
  lv_device::LumivaneDevice device;
};

// Apart from the recovery identity, a served type needs boot readiness and its own interfaces:
// touch for S and U, touch and custom together for T and R. Custom alone does not stand in for
// touch, as the fifth row shows. A row that lacks one of them gives kModelNoDevice whatever its
// type.
TEST_F(ControllerFixture, ModelCheckTable) {
  const Attachment table[] = {
      // Recovery identity passes with nothing attached and no boot readiness.
      {"X", false, false, false, true, kModelServed},
      {"S", true, false, true, false, kModelServed},
      {"S", true, false, false, false, kModelNoDevice},
      {"S", false, false, true, false, kModelNoDevice},
      {"S", false, true, true, false, kModelNoDevice},
      {"U", true, false, true, false, kModelTypeU},
      {"U", false, false, true, false, kModelNoDevice},
      {"T", true, false, true, false, kModelNoDevice},
      {"T", true, true, true, false, kModelTypeT},
      {"T", true, true, false, false, kModelNoDevice},
      {"R", true, true, true, false, kModelTypeRX},
      {"R", true, false, true, false, kModelNoDevice},
      // Type X is never served: the device check itself refuses it.
      {"X", true, true, true, false, kModelNoDevice},
      {"", true, true, true, false, kModelNoDevice},
  };
  for (const Attachment& row : table) {
    attach(row);
    // A new item for each row, because a refused check leaves its error state and console line in
    // the item.
    ProbeItem item(0, 0, "probe", &device);
    const std::int32_t model = item.CheckModel();
    SCOPED_TRACE(std::string("type ") + row.type + " touch " + std::to_string(row.touch) +
                 " custom " + std::to_string(row.custom) + " ready " +
                 std::to_string(row.bootReady) + " recovery " + std::to_string(row.recovery));
    EXPECT_EQ(model, row.model);
    if (model == kModelNoDevice) {
      EXPECT_EQ(item.getState(), t_TState::Error);
      EXPECT_EQ(item.getConsole(), "No Lumivane device connected\r\n");
    } else {
      // Types U, T and RX are reported without an error here; it is the prologue that turns U and
      // T away.
      EXPECT_EQ(item.getState(), t_TState::Idle);
      EXPECT_EQ(item.getConsole(), "");
    }
  }
}

TEST_F(ControllerFixture, RecoveryNeedsAllThreeOfTheIdentity) {
  attach({"X", false, false, false, true, kModelServed});
  // One below the recovery firmware id, with vendor and product still matching. Nothing is
  // attached and type X is not served otherwise, so only a complete identity could have let this
  // pass.
  device.set_firmwareId(0x13302FFD);
  ProbeItem item(0, 0, "probe", &device);
  EXPECT_EQ(item.CheckModel(), kModelNoDevice);
}

// The item is built without a device pointer, so the check has to test for null before it asks the
// controller anything.
TEST(TestItemModel, NoControllerObjectIsNoDevice) {
  ProbeItem item(0);
  EXPECT_EQ(item.CheckModel(), kModelNoDevice);
  EXPECT_EQ(item.getState(), t_TState::Error);
}

struct PrologueCase {
  Attachment attachment;
  bool goesOn;
  std::uint32_t code;
  const char* message;
  t_TState state;
};

// The two refusals differ in state. A missing device ends in Error with code 1001, because the
// model check has already set that state; an unsupported model gives 1008 and leaves the item
// Idle. Code that looks only at the state would miss the second kind.
TEST_F(ControllerFixture, PrologueFailuresRaiseNoEventAndFillTheBar) {
  const PrologueCase cases[] = {
      {{"S", true, false, true, false, 0}, true, 0, "", t_TState::Idle},
      {{"S", true, false, false, false, 0}, false, 1001, "Open Device Error", t_TState::Error},
      {{"T", true, true, true, false, 0}, false, 1008, "Not support this model", t_TState::Idle},
      {{"U", true, false, true, false, 0}, false, 1008, "Not support this model", t_TState::Idle},
  };
  for (const PrologueCase& c : cases) {
    attach(c.attachment);
    ProbeItem item(0, 0, "probe", &device);
    auto bar = std::make_shared<ProgressBar>();
    item.DefProgress(bar, std::make_shared<RichTextBox>());
    // Both events feed one counter, so a zero at the end shows that neither start nor stop was
    // raised, even in the row that goes on.
    int events = 0;
    item.EventStartRun.add([&](TestItem&) { ++events; });
    item.EventStopRun.add([&](TestItem&) { ++events; });
    SCOPED_TRACE(c.attachment.type);
    EXPECT_EQ(item.prologue(14), c.goesOn);
    EXPECT_EQ(item.get_Errorcode(), c.code);
    EXPECT_EQ(item.get_ErrorMsg(), c.message);
    EXPECT_EQ(item.getState(), c.state);
    EXPECT_EQ(item.result(), 0.0);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(bar->maximum(), 14);
    // A prologue that goes on uses one of the 14 steps; one that refuses fills the bar to 14, so
    // the run looks finished and not stuck.
    EXPECT_EQ(bar->value(), c.goesOn ? 1 : 14);
  }
}

// A kind that needs no controller starts its run as every kind does, and nothing in
// that start asks for a controller: none is attached here, or none at all.
TEST_F(ControllerFixture, ARunStartsWithoutAskingForAController) {
  const struct {
    const char* name;
    bool withControllerObject;
  } cases[] = {{"controller object without a controller", true}, {"no controller object", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    attach({"S", false, false, false, false, 0});
    ProbeItem item(0, 0, "probe", c.withControllerObject ? &device : nullptr);
    auto bar = std::make_shared<ProgressBar>();
    item.DefProgress(bar, std::make_shared<RichTextBox>());
    item.failWith(1234);
    platform::CapturingTraceSink trace;
    const platform::ScopedTraceSink tracing(trace);
    item.begin(14);
    ASSERT_EQ(trace.lines().size(), 1u);
    EXPECT_EQ(trace.lines()[0].rfind("ProbeItem::Execute() - ", 0), 0u) << trace.lines()[0];
    EXPECT_EQ(item.get_Errorcode(), 0u);
    EXPECT_EQ(item.get_ErrorMsg(), "");
    EXPECT_EQ(bar->maximum(), 14);
    EXPECT_EQ(bar->value(), 1);
    EXPECT_EQ(item.getState(), t_TState::Idle);
    EXPECT_EQ(item.getConsole(), "") << "no controller was looked for";
  }
}

TEST_F(ControllerFixture, UnbuiltKindNeverPasses) {
  attach({"S", true, false, true, false, 0});
  ProbeItem item(0, 0, "probe", &device);
  item.notAvailable();
  EXPECT_EQ(item.getState(), t_TState::Fail);
  EXPECT_EQ(item.result(), 999.0);
  EXPECT_EQ(item.get_Errorcode(), 1099u) << "a code of its own, never the passing 0000";
  EXPECT_NE(item.get_ErrorMsg().find("not available on this station"), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so this is a test for
  // the prefix.
  EXPECT_EQ(item.getConsole().rfind("Warning: ", 0), 0u);
}

TEST(TestItemBase, ConstructorsAndBaseSetup) {
  // The single argument is the subtype; the position and the name take their defaults. In the
  // longer form below the order is subtype, position, name.
  TestItem plain(4);
  EXPECT_EQ(plain.get_Position(), 0);
  EXPECT_EQ(plain.getTestName(), "Default");
  EXPECT_EQ(plain.get_SubType(), 4u);
  EXPECT_EQ(plain.get_XML_TestType(), "TestItem");
  EXPECT_EQ(plain.get_XML_TestName(), "New Item");
  EXPECT_EQ(plain.get_Type(), "TestItem\t: New Item");
  EXPECT_EQ(plain.get_Description(),
            "TestItem is a basic test. It is intended to run basic operation.");
  EXPECT_TRUE(plain.getEnConsole());
  EXPECT_TRUE(plain.getEnLog());
  EXPECT_EQ(plain.getLowLimit(), 0.0);
  EXPECT_EQ(plain.getHighLimit(), 0.0);
  EXPECT_EQ(plain.getStrValue(), "");
  EXPECT_EQ(plain.getState(), t_TState::Idle);
  EXPECT_EQ(plain.getLumivaneDevice(), nullptr);

  TestItem placed(1, 3, "Mine");
  EXPECT_EQ(placed.get_Position(), 3);
  EXPECT_EQ(placed.getTestName(), "Mine");
}

// The reference images and the flag for their use belong to the class, not to an item. Building
// any further item sets the flag back to 0, so items have to be constructed before the reference
// data is set, or the data goes unused.
TEST(TestItemBase, ConstructingClearsTheClassWideReferenceUse) {
  const std::vector<std::uint16_t> window{1, 2, 3};
  const std::vector<std::uint16_t> all{4, 5, 6, 7};
  TestItem first(0);
  first.SetRefData(window, all);
  EXPECT_EQ(TestItem::get_UseGlobalData(), 1);
  EXPECT_EQ(TestItem::windowImage(), window);
  EXPECT_EQ(TestItem::allImage(), all);
  TestItem second(0);
  EXPECT_EQ(TestItem::get_UseGlobalData(), 0);
}

TEST(TestItemBase, BaseExecuteStaysIdleWithoutEvents) {
  ProbeItem item(0);
  int events = 0;
  item.EventStartRun.add([&](TestItem&) { ++events; });
  // Set beforehand so that the false below shows Execute clearing the flag, not merely its
  // starting value.
  item.setBypass();
  item.Execute();
  EXPECT_EQ(item.getState(), t_TState::Idle);
  EXPECT_FALSE(item.get_BypassRefImg());
  EXPECT_EQ(events, 0);
}

TEST(TestItemBase, ResetClearsTheRunOutcome) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  ProbeItem item(0);
  // Gives the console some text, and the next line a failed state, so that Reset has something to
  // clear.
  item.SetRichText("line", true);
  item.setState(t_TState::Fail);
  item.Reset();
  EXPECT_EQ(item.getConsole(), "");
  EXPECT_EQ(item.getLogContent(), "");
  EXPECT_EQ(item.getState(), t_TState::Idle);
  EXPECT_EQ(item.get_Errorcode(), 0u);
  EXPECT_EQ(item.get_ErrorMsg(), "");
}

TEST(TestItemBase, BarCodeOnlyWhenScanned) {
  TestItem item(0);
  item.SetBarCode(false, "ABC123");
  EXPECT_EQ(item.getBarCode(), "");
  item.SetBarCode(true, "ABC123");
  EXPECT_EQ(item.getBarCode(), "ABC123");
  // A call without a scan does not keep the earlier code but empties it, so one unit's bar code
  // can't carry over to the next.
  item.SetBarCode(false, "XYZ");
  EXPECT_EQ(item.getBarCode(), "");
}

TEST(TestItemBase, ProgressStepsAndPauses) {
  struct Case {
    std::int32_t steps, pause;
    std::int32_t value;
    std::int64_t sleptMs;
  };
  // The pause is not slept as given: 100 and 200 both take 20 ms, and 5 takes none.
  const Case cases[] = {{1, 0, 1, 0}, {2, 100, 2, 20}, {1, 200, 1, 20}, {3, 5, 3, 0}};
  for (const Case& c : cases) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    TestItem item(0);
    auto bar = std::make_shared<ProgressBar>();
    item.DefProgress(bar, nullptr);
    // A step size of 1 makes the bar's value equal to the number of steps, and the maximum of 10
    // is never reached by these rows.
    item.ResetProgress(1, 10);
    item.SetProgress(c.steps, c.pause);
    EXPECT_EQ(bar->value(), c.value);
    EXPECT_EQ(std::chrono::duration_cast<milliseconds>(clock.slept()).count(), c.sleptMs);
  }
}

TEST(TestItemBase, ProgressResetAndFill) {
  TestItem item(0);
  auto bar = std::make_shared<ProgressBar>();
  std::vector<std::int32_t> seen;
  // The handler also sees each change, so the test can check that the final fill was announced and
  // not just stored.
  bar->setChangedHandler([&](std::int32_t value, std::int32_t) { seen.push_back(value); });
  item.DefProgress(bar, nullptr);
  item.ResetProgress(2, 18);
  EXPECT_EQ(bar->step(), 2);
  EXPECT_EQ(bar->maximum(), 18);
  EXPECT_EQ(bar->value(), 0);
  // Filling goes straight to the maximum, from 0 to 18 here, whatever the step size of 2.
  item.FullProgress();
  EXPECT_EQ(bar->value(), 18);
  EXPECT_EQ(seen.back(), 18);
  // Without a bar the operations do nothing.
  TestItem bare(0);
  bare.ResetProgress(1, 5);
  bare.FullProgress();
}

TEST(TestItemBase, RichTextJoinsAndShowsTheWholeText) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  TestItem item(0);
  auto box = std::make_shared<RichTextBox>();
  std::vector<std::string> shown;
  box->setChangedHandler([&](const std::string& text) { shown.push_back(text); });
  item.DefProgress(nullptr, box);
  // False leaves the line open, so the next text joins it; true ends it with CRLF. The box is
  // given the whole text so far each time, not just the new piece.
  item.SetRichText("Loading", false);
  EXPECT_EQ(box->text(), "Loading");
  item.SetRichText(" file ...", true);
  EXPECT_EQ(item.getConsole(), "Loading file ...\r\n");
  EXPECT_EQ(box->text(), "Loading file ...\r\n");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Loading file ...\r\n");
  // The two calls together sleep 20 ms on the virtual clock.
  EXPECT_EQ(std::chrono::duration_cast<milliseconds>(clock.slept()).count(), 20);
}

TEST(TestItemBase, ProgressAndStatusLinesLetTheWindowBreathe) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  ScriptedUi ui;
  platform::ScopedUi scopedUi(ui);
  TestItem item(0);
  // No bar or text box is attached, yet the window still gets its turn: one pump for this call and
  // one more for the text line below.
  item.SetProgress(3, 100);
  EXPECT_EQ(ui.pumps(), 1u);
  item.SetRichText("x", true);
  EXPECT_EQ(ui.pumps(), 2u);
}

// The raise before any handler adds nothing, the second gives 1 and 2 in the order of adding, and
// the third gives only 2 once the first handler is removed.
TEST(ItemEventList, RaisesInOrderAndRemoves) {
  TestItem sender(0);
  ItemEvent event;
  std::vector<int> calls;
  event.raise(sender);  // no handler: nothing happens
  const auto first = event.add([&](TestItem& s) {
    EXPECT_EQ(&s, &sender);
    calls.push_back(1);
  });
  event.add([&](TestItem&) { calls.push_back(2); });
  // An empty handler is refused with id 0 and not stored; calling an empty std::function would
  // throw at the next raise.
  EXPECT_EQ(event.add(nullptr), 0u);
  event.raise(sender);
  event.remove(first);
  // An id that was never given out is ignored, and the remaining handler stays.
  event.remove(12345);
  event.raise(sender);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

// A raise calls only the handlers that were there when it began. The first raise adds one without
// calling it; the second calls that one, so late is 1, and adds another that waits in turn. If the
// new handlers were called at once, late would already be 1 after the first raise.
TEST(ItemEventList, HandlerMaySubscribeDuringARaise) {
  TestItem sender(0);
  ItemEvent event;
  int late = 0;
  event.add([&](TestItem&) { event.add([&](TestItem&) { ++late; }); });
  event.raise(sender);
  EXPECT_EQ(late, 0);
  event.raise(sender);
  EXPECT_EQ(late, 1);
}

// Fields are split at semicolons and counted from 0. The default 7 stands in for an empty field,
// an index past the end, text that is not wholly a number and a value too large for 32 bits. So
// "3x" gives 7 and not 3, while the blanks in " 4 " are accepted and give 4.
TEST(ParameterString, FieldsWithDefaults) {
  struct Case {
    const char* text;
    std::size_t index;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"8;0;0;0;0", 0, 8}, {"12;5", 1, 5},  {"", 0, 7},       {"abc;2", 0, 7},
      {"3x;2", 0, 7},      {" 4 ;2", 0, 4}, {"1;2", 5, 7},    {"-3", 0, -3},
      {"99999999999", 0, 7}, {";;9", 2, 9}, {";;9", 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParamInt(c.text, c.index, 7), c.expected);
  }
  // Only the semicolon separates fields, so a Windows path keeps its colon and backslashes. A
  // missing text field is simply empty, as there is no default to pass.
  EXPECT_EQ(ParamText("C:\\fw\\a.bin;1;2", 0), "C:\\fw\\a.bin");
  EXPECT_EQ(ParamText("a", 3), "");
}

}  // namespace
}  // namespace testprogram::testitem
