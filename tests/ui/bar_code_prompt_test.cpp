// The bar-code prompt as the bar-code item reaches it from the run thread through
// the station's UI services: the window opens on the UI thread, a scanner types
// the code and Enter into it, and the code goes back to the asking thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/virtual_clock.h"
#include "tests/ui/dialog_test_application.h"
#include "ui/widgets/bar_code_read.h"
#include "ui/widgets/qt_ui_services.h"

namespace LumivaneGUI {
namespace {

BarCodeRead* openPrompt() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* prompt = qobject_cast<BarCodeRead*>(w); prompt != nullptr && prompt->isVisible())
      return prompt;
  }
  return nullptr;
}

struct Asked {
  std::optional<std::string> code;
  bool promptSeen = false;
  bool returnedInTime = false;
};

// Asks for a bar code on a thread of its own, as the run thread does, while this
// thread serves the window's events. `operate` gets the open prompt once; a timer
// does it, since the prompt keeps the UI thread in its own event loop.
Asked askFromRunThread(QtUiServices& ui, int length, int countdown,
                       const std::function<void(BarCodeRead&)>& operate) {
  Asked asked;
  std::atomic<bool> returned{false};
  // A bound on real time, generous for a loaded machine; it ends at once when the
  // call returns. Past it the prompt is closed so that the thread can be joined.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  QTimer operator_;
  operator_.setInterval(2);
  QObject::connect(&operator_, &QTimer::timeout, [&] {
    BarCodeRead* prompt = openPrompt();
    if (prompt == nullptr) return;
    if (!asked.promptSeen) {
      asked.promptSeen = true;
      operate(*prompt);
    } else if (std::chrono::steady_clock::now() > deadline) {
      prompt->close();
    }
  });
  operator_.start();
  std::thread run([&] {
    asked.code = ui.readBarCode(length, countdown);
    returned.store(true);
  });
  while (!returned.load()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (std::chrono::steady_clock::now() > deadline) {
      if (BarCodeRead* prompt = openPrompt()) prompt->close();
    }
  }
  asked.returnedInTime = std::chrono::steady_clock::now() <= deadline;
  run.join();
  return asked;
}

class BarCodePromptTest : public ::testing::Test {
 protected:
  void SetUp() override { lv_test::dialogTestApplication(); }
  platform::VirtualClock clock_;
  platform::ScopedClock scoped_{clock_};
};

TEST_F(BarCodePromptTest, ScannedCodeReachesTheRunThread) {
  QtUiServices ui(true);
  const Asked asked = askFromRunThread(ui, 10, 0, [](BarCodeRead& prompt) {
    // A short scan first: Enter throws it away and the window stays.
    QTest::keyClicks(prompt.textBox_BarCode, QStringLiteral("AB1234567"));
    QTest::keyClick(prompt.textBox_BarCode, Qt::Key_Return);
    EXPECT_TRUE(prompt.isVisible());
    QTest::keyClicks(prompt.textBox_BarCode, QStringLiteral("AB12345678"));
    QTest::keyClick(prompt.textBox_BarCode, Qt::Key_Return);
  });
  EXPECT_TRUE(asked.promptSeen);
  EXPECT_TRUE(asked.returnedInTime);
  EXPECT_EQ(asked.code, std::optional<std::string>("AB12345678"));
  EXPECT_EQ(openPrompt(), nullptr);
}

TEST_F(BarCodePromptTest, ClosedPromptGivesNoCode) {
  QtUiServices ui(true);
  const Asked asked = askFromRunThread(ui, 19, 0, [](BarCodeRead& prompt) { prompt.close(); });
  EXPECT_TRUE(asked.promptSeen);
  EXPECT_TRUE(asked.returnedInTime);
  EXPECT_FALSE(asked.code.has_value());
}

TEST_F(BarCodePromptTest, NoOperatorNoPromptAndNoCodeAtOnce) {
  QtUiServices ui(false);
  const Asked asked = askFromRunThread(ui, 19, 0, [](BarCodeRead&) {});
  EXPECT_FALSE(asked.promptSeen);
  EXPECT_TRUE(asked.returnedInTime);
  EXPECT_FALSE(asked.code.has_value());
}

}  // namespace
}  // namespace LumivaneGUI
