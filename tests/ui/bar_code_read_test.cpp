/*
 * Drives the bar-code window directly on the test's own thread: keys are typed into its text box,
 * and time passes only when the test moves a virtual clock and polls the countdown. Each test
 * shows a window, acts on it, then reads sBarCode(), which tells three endings apart: a code, an
 * empty code after the countdown, and no value after closing. A parameterised test checks the
 * prompt text for several lengths.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <ostream>
#include <string>
#include <vector>

#include "platform/virtual_clock.h"
#include "tests/ui/dialog_test_application.h"
#include "ui/widgets/bar_code_read.h"

namespace {

using namespace std::chrono_literals;
using LumivaneGUI::BarCodeRead;

class BarCodeReadTest : public ::testing::Test {
 protected:
  void SetUp() override { lv_test::dialogTestApplication(); }
  // Declared before scoped_, which refers to it: members are built in this order and destroyed in
  // reverse.
  platform::VirtualClock clock_;
  platform::ScopedClock scoped_{clock_};
};

TEST_F(BarCodeReadTest, ScannerCodeWithEnterIsTakenAndAWrongLengthIsThrownAway) {
  BarCodeRead window(10, 0);
  window.show();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("BarCodeRead"));
  EXPECT_EQ(window.textBox_BarCode->maxLength(), 50);

  // Nine characters where ten are required: Enter empties the box, so the next scan starts clean
  // instead of being appended to this one.
  QTest::keyClicks(window.textBox_BarCode, QStringLiteral("AB1234567"));
  QTest::keyClick(window.textBox_BarCode, Qt::Key_Return);
  EXPECT_TRUE(window.textBox_BarCode->text().isEmpty());
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.sBarCode().has_value());

  QTest::keyClicks(window.textBox_BarCode, QStringLiteral("AB12345678"));
  QTest::keyClick(window.textBox_BarCode, Qt::Key_Return);
  EXPECT_FALSE(window.isVisible());
  ASSERT_TRUE(window.sBarCode().has_value());
  EXPECT_EQ(*window.sBarCode(), QStringLiteral("AB12345678"));
}

TEST_F(BarCodeReadTest, CountdownRunsOutOnTheClockWithAnEmptyCode) {
  BarCodeRead window(10, 1);
  window.show();
  EXPECT_TRUE(window.timer_WaitBarCode->isActive());
  EXPECT_TRUE(window.label_CountDown->text().isEmpty());
  // 1 s leaves 29 on the label and the next 29 s bring it to 0, so the full wait is 30 s.
  clock_.advance(1s);
  window.pollCountdown();
  EXPECT_EQ(window.label_CountDown->text(), QStringLiteral("Wait the barcode input : 29 seconds"));
  clock_.advance(29s);
  window.pollCountdown();
  EXPECT_EQ(window.label_CountDown->text(), QStringLiteral("Wait the barcode input : 0 seconds"));
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.timer_WaitBarCode->isActive());
  // An expired countdown yields a present but empty string, unlike the closed window below, which
  // yields no value.
  ASSERT_TRUE(window.sBarCode().has_value());
  EXPECT_TRUE(window.sBarCode()->isEmpty());
}

TEST_F(BarCodeReadTest, CloseBoxAndEscape) {
  BarCodeRead window(4, 1);
  window.show();
  QTest::keyClick(window.textBox_BarCode, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());  // Esc does not cancel the prompt
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.timer_WaitBarCode->isActive());
  EXPECT_FALSE(window.sBarCode().has_value());
}

// Before any countdown tick the window already says what to scan.
struct PromptCase {
  const char* name;
  int length;
  int countdown;
  const char* prompt;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const PromptCase& c) { return out << c.name; }

class BarCodePrompt : public BarCodeReadTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(BarCodePrompt, SaysWhatToScanFromTheStart) {
  const PromptCase& c = GetParam();
  BarCodeRead window(c.length, c.countdown);
  window.show();
  std::vector<std::string> shown;
  // Gathers every visible label with text, so an extra message fails the comparison as surely as a
  // wrong prompt.
  for (const QLabel* label : window.findChildren<QLabel*>())
    if (label->isVisible() && !label->text().isEmpty()) shown.push_back(label->text().toStdString());
  EXPECT_EQ(shown, std::vector<std::string>{c.prompt});
  EXPECT_TRUE(window.label_CountDown->text().isEmpty());
}

// Length 1 takes the singular "character"; length 0 drops the bracketed count.
INSTANTIATE_TEST_SUITE_P(
    Lengths, BarCodePrompt,
    ::testing::Values(PromptCase{"TenWithCountdown", 10, 1, "Scan the bar code (10 characters)."},
                      PromptCase{"NineteenWithout", 19, 0, "Scan the bar code (19 characters)."},
                      PromptCase{"One", 1, 0, "Scan the bar code (1 character)."},
                      PromptCase{"NoLength", 0, 1, "Scan the bar code."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
