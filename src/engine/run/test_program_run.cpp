// The test program's part of a run: its datalog, the views it hands the run,
// the report line of each item, and Execute, which runs the run engine on the
// run thread while the UI thread waits and pumps its messages.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine_core/console_trace.h"
#include "engine_core/datalog_texts.h"
#include "engine/program/run_data.h"
#include "engine/program/test_program.h"
#include "engine/run/run_engine.h"
#include "engine/run/run_engine_rules.h"
#include "panel/touch/reference_images.h"
#include "platform/clock.h"
#include "platform/file_replace.h"
#include "platform/ui_services.h"

namespace testprogram {

using testitem::kLineBreak;
using testitem::t_TState;
using testitem::TouchPanel;

RunData& TestProgram::runData() {
  if (!m_Run) m_Run = std::make_shared<RunData>();
  return *m_Run;
}

void TestProgram::CleanLog() {
  // Emptied in place, never through a link that would empty the file it leads to.
  if (const auto emptied = platform::openForWriting(datalogPath(), platform::WriteOpening::Empty); !emptied)
    ConsoleShow("TestProgram::CleanLog() cannot empty " + datalogPath().string() + ": " + emptied.error());
}

void TestProgram::PrepareEnv(std::shared_ptr<testitem::FullScreen> fullScreen, std::int32_t width,
                             std::int32_t height) {
  runData().m_FullScreen = fullScreen;
  for (const auto& item : m_TestList) {
    switch (kindOfItem(*item)) {
      case ItemKind::DrawBar:
      case ItemKind::TouchPanel:
      case ItemKind::OpenShort:
      case ItemKind::ShortCheck: item->PrepareEnv(fullScreen, width, height); break;
      default: break;
    }
  }
}

void TestProgram::DefProgress(std::shared_ptr<testitem::ProgressBar> progressBar,
                              std::shared_ptr<testitem::RichTextBox> richTextBox) {
  RunData& run = runData();
  run.m_ProgressBar = progressBar;
  run.m_RichTextBox = richTextBox;
  for (const auto& item : m_TestList) item->DefProgress(progressBar, richTextBox);
}

namespace {

// The datalog in the program folder; a line it cannot keep is told to the operator.
void pointDatalog(RunData& run) {
  run.m_Datalog.setFileName(datalogPath().string());
  run.m_Datalog.setOpenFailureNotice([](std::string_view message, std::string_view caption) {
    platform::ui().message(message, caption);
  });
  run.m_DatalogMade = true;
}

}  // namespace

void TestProgram::StartLot(std::string_view /*lotName*/) {
  RunData& run = runData();
  pointDatalog(run);
  m_Tested = 0;
  m_Passed = 0;
  m_Failed = 0;
}

void TestProgram::TestItemReport(testitem::TestItem& item) {
  const std::string line = FormatReportLine(item, GetTimeNow(true, 1));
  if (item.getState() == t_TState::Pass) {
    ++m_Passed;
  } else {
    ++m_Failed;
  }
  RunData& run = runData();
  if (item.get_enLog()) {
    // A line that cannot be kept fails the run; a failed open has told why.
    if (!run.m_Datalog.Open()) {
      run.m_LogLineLost = true;
    } else {
      run.WriteFile.store(true);
      if (!run.m_Datalog.Write(item.getLogContent() + line)) {
        const std::string why = run.m_Datalog.lastError();
        ConsoleShow("TestProgram::TestItemReport() " + why);
        appendConsole("Warning: " + why + std::string(kLineBreak));
        run.m_LogLineLost = true;
      }
      run.m_Datalog.Close();
    }
  }
  if (item.get_enConsole())
    appendConsole(item.getConsole() + line + std::string(kLineBreak));
}

bool TestProgram::CheckTPExist() {
  TouchPanel probe(0, 0, "", m_LumivaneDevice);
  if (m_LumivaneDevice == nullptr) return false;
  const lv_device::FrameGeometry window = ReadSensingWindow(probe);
  probe.MOD_GetRawDataPreSetting(0);
  std::vector<std::uint16_t> frame(m_LumivaneDevice->frameNodes(), 0);
  if (window.nodes() != frame.size() || !m_LumivaneDevice->ControllerGetImg(frame, true))
    return false;
  return PanelPresent(CountPanelRows(frame, window));
}

void TestProgram::Execute(bool runBatchFile, bool runBatchNoStop) {
  RunData& run = runData();
  run.m_RunBatchFile = runBatchFile;
  run.m_RunBatch_NoStop = runBatchNoStop;
  if (!run.m_DatalogMade) pointDatalog(run);
  run.m_LogLineLost = false;

  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  run.m_WorkerThread = std::thread([&] {
    try {
      RunEngine(*this).Run();
    } catch (...) {
      // Nothing may leave the run thread; the verdict stays a failure.
      setState(tPState::Failed);
    }
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    ended.notify_all();
  });
  for (;;) {
    std::unique_lock lock(mutex);
    if (platform::clock().waitFor(lock, ended, std::chrono::milliseconds(30), [&] { return done; }))
      break;
    lock.unlock();
    platform::ui().pump();
  }
  run.m_WorkerThread.join();
}

}  // namespace testprogram
