/*
 * Checks when a bar code entry delivers, clears or runs out of time, with no window involved. The
 * table tests send one key press each with the countdown off, so the key, the box text and the
 * expected length decide. The countdown tests install a virtual clock before they build the rules,
 * then advance it by hand and call poll() to see the effect. Each test calls shown() before the
 * first key or advance.
 */
#include "ui/core/bar_code_entry_rules.h"

#include <gtest/gtest.h>

#include "platform/virtual_clock.h"

namespace {

using namespace std::chrono_literals;
using LumivaneGUI::BarCodeEntryRules;
using LumivaneGUI::BarCodeKeyAction;

struct KeyCase {
  const char* name;
  int expectedLength;
  const char* boxText;
  bool enter;
  BarCodeKeyAction action;
};

// Length is counted in characters: \xc3\xa9 followed by ab is four bytes but three characters, so
// it is delivered at length 3. At length 0 the empty box already matches, so the first key
// delivers an empty code.
const KeyCase kKeyCases[] = {
    {"ScannerEnterWithFullCode", 10, "AB12345678", true, BarCodeKeyAction::Deliver},
    {"EnterWithShortCodeClears", 10, "AB1234567", true, BarCodeKeyAction::ClearBox},
    {"EnterWithLongCodeClears", 10, "AB123456789", true, BarCodeKeyAction::ClearBox},
    {"EnterOnEmptyBoxClears", 10, "", true, BarCodeKeyAction::ClearBox},
    {"TypingShortCodeGoesOn", 10, "AB1234567", false, BarCodeKeyAction::Type},
    {"AnyKeyAfterFullCodeDelivers", 10, "AB12345678", false, BarCodeKeyAction::Deliver},
    {"LengthZeroFirstKeyDelivers", 0, "", false, BarCodeKeyAction::Deliver},
    {"LengthZeroEnterDelivers", 0, "", true, BarCodeKeyAction::Deliver},
    {"LengthCountsCharactersNotBytes", 3, "\xc3\xa9" "ab", true, BarCodeKeyAction::Deliver},
};

class BarCodeKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BarCodeKeys, KeyPressDecides) {
  const auto& c = GetParam();
  BarCodeEntryRules rules(c.expectedLength, 0);
  rules.shown();
  EXPECT_EQ(rules.keyPressed(c.enter, c.boxText), c.action);
  if (c.action == BarCodeKeyAction::Deliver) {
    EXPECT_TRUE(rules.shouldClose());
    // An empty code still counts as a code, as in the length 0 rows, so presence is asserted
    // before the value is read.
    ASSERT_TRUE(rules.sBarCode().has_value());
    EXPECT_EQ(*rules.sBarCode(), c.boxText);
  } else {
    EXPECT_FALSE(rules.shouldClose());
    EXPECT_FALSE(rules.sBarCode().has_value());
  }
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Table, BarCodeKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BarCodeCountdown, RunsOutAfterThirtySecondsWithAnEmptyCode) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  BarCodeEntryRules rules(10, 1);
  EXPECT_FALSE(rules.countdownRunning());
  rules.shown();
  EXPECT_TRUE(rules.countdownRunning());
  EXPECT_EQ(rules.countdownText(), "");
  EXPECT_FALSE(rules.poll());  // no whole second yet

  clock.advance(1s);
  EXPECT_TRUE(rules.poll());
  EXPECT_EQ(rules.tickCount(), 1);
  EXPECT_EQ(rules.countdownText(), "Wait the barcode input : 29 seconds");

  // The clock now stands at 1 s + 28.5 s = 29.5 s: one poll catches up to 29 whole seconds and
  // shows 30 - 29 = 1. The next 500 ms completes the thirtieth.
  clock.advance(28500ms);
  EXPECT_TRUE(rules.poll());
  EXPECT_EQ(rules.countdownText(), "Wait the barcode input : 1 seconds");
  EXPECT_FALSE(rules.shouldClose());

  clock.advance(500ms);
  EXPECT_TRUE(rules.poll());
  EXPECT_EQ(rules.countdownText(), "Wait the barcode input : 0 seconds");
  EXPECT_TRUE(rules.shouldClose());
  EXPECT_FALSE(rules.countdownRunning());
  ASSERT_TRUE(rules.sBarCode().has_value());
  EXPECT_EQ(*rules.sBarCode(), "");

  clock.advance(60s);  // the tick count stays at 30 once the window is gone
  EXPECT_FALSE(rules.poll());
  EXPECT_EQ(rules.tickCount(), 30);
}

TEST(BarCodeCountdown, OffWithoutTheSwitchAndStoppedByADelivery) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  BarCodeEntryRules waitsForever(4, 0);
  waitsForever.shown();
  clock.advance(120s);
  EXPECT_FALSE(waitsForever.poll());
  EXPECT_FALSE(waitsForever.shouldClose());

  BarCodeEntryRules scanned(4, 1);
  scanned.shown();
  clock.advance(5s);
  EXPECT_TRUE(scanned.poll());
  EXPECT_EQ(scanned.keyPressed(true, "AB12"), BarCodeKeyAction::Deliver);
  EXPECT_FALSE(scanned.countdownRunning());
  clock.advance(60s);
  EXPECT_FALSE(scanned.poll());
  EXPECT_EQ(*scanned.sBarCode(), "AB12");
}

TEST(BarCodeCountdown, CloseBoxLeavesNoCode) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  BarCodeEntryRules rules(4, 1);
  rules.shown();
  rules.closedByUser();
  // Past the thirty-second limit, where a running countdown would have left an empty code; closing
  // leaves no value at all.
  clock.advance(40s);
  EXPECT_FALSE(rules.poll());
  EXPECT_FALSE(rules.sBarCode().has_value());
}

}  // namespace
