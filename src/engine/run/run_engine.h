#pragma once
// One run of a test program on its run thread: batch framing, the Obx update
// step, the identity line, the pre-test, the items with one report line each,
// the verdict, the datalog move and the dispatch tool. TestProgram::Execute
// starts it and waits on the UI thread.

#include <filesystem>
#include <string>
#include <string_view>

#include "device/controller/lumivane_device.h"
#include "engine/program/run_data.h"
#include "engine/program/test_program.h"
#include "panel/touch/touch_panel.h"

namespace testprogram {

// The datalog in the program's folder.
std::filesystem::path datalogPath();

// A batch start that stops before its run (no controller, a program that
// cannot be read) still ends its record: the batch start and version lines,
// then ">> FAIL <<" with the reason (its line breaks as the datalog's) and the
// batch end line, so that the datalog's last verdict is this start's. False
// when the record could not be kept; the operator has been told why.
bool LogStoppedBatchStart(std::string_view reason);

class RunEngine {
 public:
  explicit RunEngine(TestProgram& program) : p_(program), d_(program.runData()) {}
  void Run();

 private:
  // Datalog: opened and closed around every write. False when it did not open
  // or the write failed; either loses the line and so fails the run, and a
  // failed write is told on the console (a failed open by its own notice).
  bool LogOpen();
  bool LogWrite(std::string_view text, bool setsWriteFile);
  bool LogWriteOpen(std::string_view text);
  void Verdict();
  void ShowConsole();
  void ConsoleLine(std::string_view text);
  void FailSetup(std::string message);
  // The verdict may not have reached the dispatch tool.
  void DispatchWarning(std::string_view text);

  // False when the step failed: no item runs, and the verdict carries the
  // failure as for any set-up that stopped.
  bool ObxStep();
  // Everything after the Obx step up to the verdict.
  void PreTestAndItems();
  void PreTest(testitem::TouchPanel& pre);
  void CaptureReference(testitem::TouchPanel& pre);
  void RunItems();
  void Finish();

  TestProgram& p_;
  RunData& d_;
  lv_device::LumivaneDevice* device_ = nullptr;
  bool setupWell_ = true;
  bool passed_ = true;
  std::string failureMessage_;
  std::string verdict_;
};

}  // namespace testprogram
