#pragma once
// The calls the main window makes on the test program around one run, in the order
// of a run: CleanLog, PrepareEnv, DefProgress, StartLot, Execute. The program's run
// engine owns what they do; the window's side stays these few lines.

#include <cstdint>
#include <memory>
#include <string>

#include "engine_core/test_item_views.h"
#include "engine/program/test_program.h"
#include "panel/touch/full_screen.h"

namespace LumivaneGUI {

struct RunViews {
  std::shared_ptr<testprogram::testitem::FullScreen> fullScreen;
  std::int32_t screenWidth = 0;
  std::int32_t screenHeight = 0;
  std::shared_ptr<testprogram::testitem::ProgressBar> progressBar;
  std::shared_ptr<testprogram::testitem::RichTextBox> console;
};

inline void cleanLog(testprogram::TestProgram& program) { program.CleanLog(); }

inline void prepareRun(testprogram::TestProgram& program, const RunViews& views) {
  program.PrepareEnv(views.fullScreen, views.screenWidth, views.screenHeight);
  program.DefProgress(views.progressBar, views.console);
  program.StartLot("");
}

// Returns when the run has ended; the program's state then holds the verdict.
inline void executeRun(testprogram::TestProgram& program, bool batch, bool noStop) {
  program.Execute(batch, noStop);
}

}  // namespace LumivaneGUI
