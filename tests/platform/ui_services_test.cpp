/*
 * Covers the user interface services in three steps: the console fallback that prints to a stream,
 * the ui() accessor that returns whichever service is installed, and the scripted double that
 * answers from queues. ScopedUi swaps the installed service for the length of a scope. The
 * scripted double also records what it was shown, which lets a test check the dialogs afterwards.
 */
#include "platform/ui_services.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>
#include <vector>

#include "support/scripted_ui.h"

TEST(ConsoleUi, PrintsCaptionAndTextAndAnswersNo) {
  std::ostringstream out;
  platform::ConsoleUi console(out);
  console.message("Device not found !", "Lumivane GUI - Message");
  // With nobody to ask, a question is printed and answered no, and a file choice is printed and
  // cancelled. The filter does not appear in the text.
  EXPECT_FALSE(console.question("Retry?", "Lumivane GUI - Error"));
  EXPECT_EQ(console.chooseFile("Open firmware", "Bin files (*.bin)|*.bin"), std::nullopt);
  console.pump();
  EXPECT_TRUE(console.isUiThread());
  EXPECT_EQ(out.str(),
            "[Lumivane GUI - Message] Device not found !\n"
            "[Lumivane GUI - Error] Retry?\n"
            "[Open firmware] no file can be chosen without a window\n");
}

TEST(UiAccessor, IsTheConsoleUntilOneIsInstalledAndRestoresThePrevious) {
  platform::UiServices& fallback = platform::ui();
  EXPECT_NE(dynamic_cast<platform::ConsoleUi*>(&fallback), nullptr);
  // Declared before its ScopedUi, so it is destroyed after it and is never left installed once
  // gone.
  ScriptedUi outer;
  {
    platform::ScopedUi installOuter(outer);
    EXPECT_EQ(&platform::ui(), &outer);
    ScriptedUi inner;
    {
      platform::ScopedUi installInner(inner);
      EXPECT_EQ(&platform::ui(), &inner);
    }
    EXPECT_EQ(&platform::ui(), &outer);
  }
  EXPECT_EQ(&platform::ui(), &fallback);
}

TEST(ScriptedUi, AnswersFromItsQueuesAndRecordsEverything) {
  ScriptedUi ui;
  ui.queueAnswer(true);
  ui.queueFile("/data/fw.bin");
  ui.queueFile(std::nullopt);

  EXPECT_TRUE(ui.question("Pass by eye?", "PASS"));
  EXPECT_FALSE(ui.question("Again?", "PASS"));  // queue empty: no
  EXPECT_EQ(ui.chooseFile("Open", "*.bin"), std::optional<std::string>("/data/fw.bin"));
  EXPECT_EQ(ui.chooseFile("Open", "*.xml"), std::nullopt);
  EXPECT_EQ(ui.chooseFile("Open", "*.obx"), std::nullopt);  // queue empty: cancel
  ui.message("Update Obx Fail.", "Lumivane GUI - Error");
  ui.pump();
  ui.pump();

  using K = ScriptedUi::Kind;
  // Entries hold kind, caption and text in the order shown. For a file choice the filter takes the
  // place of the text.
  EXPECT_EQ(ui.shown(), (std::vector<ScriptedUi::Shown>{
                            {K::Question, "PASS", "Pass by eye?"},
                            {K::Question, "PASS", "Again?"},
                            {K::FileChoice, "Open", "*.bin"},
                            {K::FileChoice, "Open", "*.xml"},
                            {K::FileChoice, "Open", "*.obx"},
                            {K::Message, "Lumivane GUI - Error", "Update Obx Fail."},
                        }));
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.questions().size(), 2u);
  EXPECT_TRUE(ui.sawText("Obx Fail"));
  EXPECT_FALSE(ui.sawText("Obx Done"));
  // Counts requests that met an empty queue: the second question and the *.obx choice. The queued
  // nullopt for *.xml is a real answer, a cancel, and is not counted.
  EXPECT_EQ(ui.unanswered(), 2u);
  EXPECT_EQ(ui.pumps(), 2u);
}

TEST(ScriptedUi, ServesManyThreadsAndKnowsWhichIsTheUiThread) {
  ScriptedUi ui;
  std::atomic<int> seenInHook{0};
  ui.onShow([&](const ScriptedUi::Shown&) { ++seenInHook; });
  // Even numbers queue a yes, so 50 of the 100 answers are yes. Four threads asking 25 questions
  // each drain the queue exactly, and an answer lost or given twice would change the totals below.
  for (int i = 0; i < 100; ++i) ui.queueAnswer(i % 2 == 0);

  std::atomic<int> yes{0};
  std::atomic<bool> workerIsUi{true};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      if (!ui.isUiThread()) workerIsUi = false;
      for (int i = 0; i < 25; ++i) {
        if (ui.question("q", "c")) ++yes;
        ui.pump();
      }
    });
  }
  for (auto& w : workers) w.join();

  EXPECT_TRUE(ui.isUiThread());
  EXPECT_FALSE(workerIsUi);
  EXPECT_EQ(yes, 50);
  EXPECT_EQ(seenInHook, 100);
  EXPECT_EQ(ui.pumps(), 100u);
  EXPECT_EQ(ui.unanswered(), 0u);
}
