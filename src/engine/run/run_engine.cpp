// One run of a test program on its run thread: batch framing, the Obx update
// step, the identity line, the pre-test (panel present, local-minimum check or
// calibration, reference images, palm check), the items with one report line
// each, the verdict, the datalog move and the dispatch tool.

#include "engine/run/run_engine.h"

#include <exception>

#include "device/controller/controller_protocol.h"
#include "device/controller/lumivane_device.h"
#include "engine_core/console_trace.h"
#include "engine_core/datalog_texts.h"
#include "engine_core/recovery_identity.h"
#include "engine_core/text_functions.h"
#include "engine/items/bar_code_rule.h"
#include "engine/program/run_data.h"
#include "engine/run/run_engine_rules.h"
#include "engine/run/run_obx_tool.h"
#include "engine/program/test_program.h"
#include "panel/touch/firmware_generation.h"
#include "panel/touch/local_min_flags.h"
#include "panel/touch/reference_images.h"
#include "panel/touch/touch_panel.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/ui_services.h"

namespace testprogram {

using testitem::kLineBreak;
using testitem::t_TState;
using testitem::TestItem;
using testitem::TouchPanel;

namespace {

// A value outside the four enumerators falls through the switch and counts as Error, so it can't
// be taken for a pass.
tPState programStateOf(t_TState state) {
  switch (state) {
    case t_TState::Idle: return tPState::Idle;
    case t_TState::Pass: return tPState::Passed;
    case t_TState::Fail: return tPState::Failed;
    case t_TState::Error: return tPState::Error;
  }
  return tPState::Error;
}

void sleepMs(std::int64_t ms) { platform::clock().sleepMs(ms); }

// The operator's moment to read "Please don't touch the TP." before the pre-test.
constexpr std::int64_t kDontTouchNoticeMs = 500;
// The pre-test calibration: its start, each poll while it runs, and the settling after it.
constexpr std::int64_t kCalibrationStartMs = 1000;
// With at most 30 polls the wait is bounded: 1 s start, up to 30 s of polling and 1 s settling, 32
// s in all plus the time of the status reads.
constexpr std::int64_t kCalibrationPollMs = 1000;
constexpr std::int64_t kCalibrationSettleMs = 1000;

// Clears the module flag on every way out of the pre-test run.
struct DefaultLocalMinScope {
  // The flag is true exactly as long as the object lives, also when Execute throws. Copying is
  // deleted because the destructor of a copy would clear the flag while the original still needs
  // it.
  DefaultLocalMinScope() { testitem::defaultLocalMin.store(true); }
  ~DefaultLocalMinScope() { testitem::defaultLocalMin.store(false); }
  DefaultLocalMinScope(const DefaultLocalMinScope&) = delete;
  DefaultLocalMinScope& operator=(const DefaultLocalMinScope&) = delete;
};

}  // namespace

// ---- The run procedure ----

std::filesystem::path datalogPath() { return platform::programFolder() / kDatalogFileName; }

// Works without a RunEngine: it opens its own Datalog on the same path and writes the framing that
// Run and Finish would otherwise produce.
bool LogStoppedBatchStart(std::string_view reason) {
  std::string lines;
  for (const char c : reason) {
    // Dropping the carriage return and replacing the newline gives one kLineBreak for both
    // "a\r\nb" and "a\nb".
    if (c == '\r') continue;
    if (c == '\n') {
      lines += kLineBreak;
    } else {
      lines += c;
    }
  }
  datalog::Datalog log(datalogPath().string());
  // Must be set before Open, as it is the way a failed open reaches the operator.
  log.setOpenFailureNotice(
      [](std::string_view message, std::string_view caption) { platform::ui().message(message, caption); });
  if (!log.Open()) return false;
  // The second write is skipped when the first fails, so a verdict never stands without its batch
  // start line.
  const bool kept =
      log.Write(std::string(kBatchStartLine) + std::string(kLineBreak) + std::string(kVersionLine)) &&
      log.Write(LoggedVerdictText(VerdictText(false, lines, true)));
  log.Close();
  return kept;
}


// Replaces the whole text of the box with the console. Anything set there directly, such as
// "Updating Obx ...", is gone after the next call.
void RunEngine::ShowConsole() {
  if (d_.m_RichTextBox) {
    d_.m_RichTextBox->setText(p_.getConsole());
    d_.m_RichTextBox->refresh();
  }
}

void RunEngine::ConsoleLine(std::string_view text) {
  p_.appendConsole(std::string(text) + std::string(kLineBreak));
}

void RunEngine::DispatchWarning(std::string_view text) {
  ConsoleShow("TestProgram::Execute() " + std::string(text));
  ConsoleLine(text);
  // A batch run shows no console: the verdict that was not handed on is said
  // where its operator looks.
  if (d_.m_RunBatchFile) platform::ui().message(text, kDispatchWarningCaption);
}

// Nothing in this class sets setupWell_ back to true, so the first call already decides the
// verdict. A later call replaces the message, which is why PreTest tests setupWell_ before each
// further check.
void RunEngine::FailSetup(std::string message) {
  setupWell_ = false;
  failureMessage_ = std::move(message);
  p_.setState(tPState::Failed);
}

// Needs an open datalog and leaves it open, so several lines can be written between one LogOpen
// and one Close.
bool RunEngine::LogWriteOpen(std::string_view text) {
  if (d_.m_Datalog.Write(text)) return true;
  const std::string why = d_.m_Datalog.lastError();
  ConsoleShow("TestProgram::Execute() " + why);
  ConsoleLine("Warning: " + why);
  // The batch verdict lives only in the datalog: a lost line fails the run.
  d_.m_LogLineLost = true;
  return false;
}

bool RunEngine::LogOpen() {
  if (d_.m_Datalog.Open()) return true;
  d_.m_LogLineLost = true;
  return false;
}

// WriteFile decides in Finish whether the verdict goes to the datalog. It is set before the write,
// so that the verdict is still attempted when this line is lost.
bool RunEngine::LogWrite(std::string_view text, bool setsWriteFile) {
  if (!LogOpen()) return false;
  if (setsWriteFile) d_.WriteFile.store(true);
  const bool written = LogWriteOpen(text);
  d_.m_Datalog.Close();
  return written;
}

// True means that the run may go on, which covers a step not configured, locked or skipped as well
// as a successful update. Only a failed tool call or a controller that did not come back gives
// false.
bool RunEngine::ObxStep() {
  if (!TestProgram::m_UseRqxLv.load() || device_ == nullptr ||
      device_->Status_Execution_Button_Lock())
    return true;
  const std::filesystem::path folder = platform::programFolder();
  // Placed in the program folder as the firmware item places its files.
  const std::filesystem::path tool = ResolveItemPath(p_.m_RqxLvName);
  const std::filesystem::path obx = ResolveItemPath(p_.m_ObxFileName);
  // A configured update that cannot run is skipped, and says what is missing.
  std::vector<std::string> missing;
  // With an error code the file queries don't throw: a path that can't be examined gives false and
  // is listed as missing.
  std::error_code error;
  if (p_.m_RqxLvName.empty()) {
    missing.emplace_back("[RQX_LV] RqxLvName names no file.");
  } else if (!std::filesystem::is_regular_file(tool, error)) {
    missing.push_back("the image tool " + tool.string() + " is not there.");
  }
  if (p_.m_ObxFileName.empty()) {
    missing.emplace_back("[RQX_LV] ObxFileName names no file.");
  } else if (!std::filesystem::is_regular_file(obx, error)) {
    missing.push_back("the Obx file " + obx.string() + " is not there.");
  }
  // Each missing part gets its own line. Passing true makes Finish add a verdict below them, also
  // outside a batch.
  if (!missing.empty()) {
    for (const std::string& what : missing) {
      const std::string line = "Warning: Update Obx skipped: " + what;
      ConsoleShow("TestProgram::Execute() " + line);
      ConsoleLine(line);
      LogWrite(line, true);
    }
    return true;
  }

  // Stays set until the panel is re-plugged.
  device_->set_Status_Execution_Button_Lock(true);
  // Without the datalog the update is left out but the items still run. LogOpen has set
  // m_LogLineLost, so the verdict is a failure anyway. From here to the Close below the file stays
  // open, so lines go through LogWriteOpen; LogWrite would close it in between.
  if (!LogOpen()) return true;
  // The tool restarts the controller: only the unit it restarts counts as back.
  const lv_device::AwaitedUnit awaited(*device_);

  // One request serves both tool calls; only its call field changes between them.
  ObxToolRequest request;
  request.device = device_;
  request.programFolder = folder;
  request.tool = tool;
  // The file that was checked: the tool cannot read a Windows name of the setting.
  request.obxFileName = obx.string();
  request.progressBar = d_.m_ProgressBar;
  request.richTextBox = d_.m_RichTextBox;
  request.requestConDiscon = [this] { p_.CatchClickConDisconButton(); };

  const auto failLine = [this] {
    LogWriteOpen(">>Update Obx Fail. " + GetTimeNow(true, 1));
    LogWriteOpen("");
  };
  bool failed = false;
  std::string otherUnit;
  if (TestProgram::m_ForceUsingISP.load()) {
    d_.WriteFile.store(true);
    // The forcing call is left out when the device already shows the recovery identity, and the
    // update follows directly.
    if (!testitem::ShowsRecoveryIdentity(*device_)) {
      request.call = ObxToolCall::ForceIsp;
      if (RunObxTool(request) != 0) {
        LogWriteOpen("Force Using ISP Fail.");
        failLine();
        failed = true;
      }
    }
  }
  // After a failed forcing call the update is not started, so the log then has no "Update Obx
  // Start." line.
  if (!failed) {
    d_.WriteFile.store(true);
    if (d_.m_RichTextBox) {
      d_.m_RichTextBox->setText("Updating Obx ...");
      d_.m_RichTextBox->refresh();
    }
    LogWriteOpen("Update Obx Start.");
    request.call = ObxToolCall::Update;
    const bool updated = RunObxTool(request) == 0;
    // The reboot is awaited whatever the tool returned. A pass needs both results: tool 0 and
    // device back passes, tool 1 and device back fails, and a device that stays away fails even
    // with tool 0.
    if (device_->RebootDevice() != lv_device::reboot::kDeviceBack) {
      LogWriteOpen("Connection Timout After Updating Obx.");
      otherUnit = awaited.otherUnitText();
      if (!otherUnit.empty()) LogWriteOpen(otherUnit);
      failLine();
      failed = true;
    } else {
      failed = !updated;
      LogWriteOpen(std::string(failed ? ">>Update Obx Fail. " : ">>Update Obx Pass. ") +
                   GetTimeNow(true, 1));
      LogWriteOpen("Update Obx End.");
    }
  }
  d_.m_Datalog.Close();
  if (!failed) return true;
  // No item runs; the record still ends with the verdict, which carries this.
  FailSetup("Update Obx Fail." + (otherUnit.empty() ? "" : std::string(kLineBreak) + otherUnit));
  return false;
}

// Needs a non-null device_, which PreTest checks first. The images go to the run data, from where
// the palm check and RunItems hand them on.
void RunEngine::CaptureReference(TouchPanel& pre) {
  const lv_device::FrameGeometry window = ReadSensingWindow(pre);
  pre.MOD_GetRawDataPreSetting(8);
  // The buffer below is sized from the parameters but filled by the controller, so both must agree
  // on the number of nodes. A mismatch ends the set-up before any frame is read.
  if (window.nodes() != device_->frameNodes()) {
    FailSetup("Warning : The frame size of the parameters (" + std::to_string(window.width) +
              " x " + std::to_string(window.height) + ") is not the controller's frame.");
    return;
  }
  std::vector<std::uint16_t> frame(window.nodes(), 0);
  if (!device_->ControllerGetImg(frame, true)) {
    FailSetup("Warning : The reference frame could not be read.");
    return;
  }
  CaptureReferenceImages(frame, window, device_->m_Parameters.get("ALGO_RSVD7"),
                         device_->m_Parameters.get("LVS_CFG"), d_.globalAllImg, d_.globalWindowImg);
}

// Prepares the panel and the reference images. Current firmware runs the default local-minimum
// step and then the capture; other firmware is calibrated, captured and then checked for a palm.
// With m_DoPreTest off, just the wake-up, the item count check and the notice remain.
void RunEngine::PreTest(TouchPanel& pre) {
  const bool doPreTest = TestProgram::m_DoPreTest.load();
  if (doPreTest) {
    testitem::defaultLocalMin.store(false);
  } else {
    // Without a pre-test the items still receive images of the right size, filled with zeros: the
    // full frame in one, the sensing window in the other.
    const lv_device::FrameGeometry window = ReadSensingWindow(pre);
    d_.globalAllImg.assign(window.nodes(), 0);
    d_.globalWindowImg.assign(window.windowNodes(), 0);
  }

  if (device_ != nullptr && device_->m_HidTouch) device_->m_HidTouch->WakeUp_Device();

  if (doPreTest && setupWell_ && !p_.CheckTPExist()) {
    const std::string text = "Warning : There is no TP. Please check the device.";
    pre.SetRichText(text, true);
    FailSetup(text);
  }
  if (setupWell_ && p_.getItemCount() == 0) {
    const std::string text = "Warning : There is no test item.";
    pre.SetRichText(text, true);
    FailSetup(text);
  }
  if (!d_.m_RunBatchFile && setupWell_) {
    p_.appendConsole(std::string(kLineBreak) + "Please don't touch the TP." + std::string(kLineBreak));
    ShowConsole();
    p_.EventChangeRichTextBoxColor.raise(p_);
    sleepMs(kDontTouchNoticeMs);
  }
  // Leaves m_GlobalReferenceBeSet at the 0 set by Run, so RunItems hands the images over through
  // SetInitRefImage.
  if (!doPreTest) return;

  // Set before the images exist, which is harmless for RunItems: if the capture fails, setupWell_
  // is false and no item runs.
  d_.m_GlobalReferenceBeSet = 1;
  // A missing device counts as not current. Both branches below then pass it by, and the check
  // before the capture reports it.
  const bool current = device_ != nullptr && IsCurrentFirmware(device_->firmwareId());
  if (current && setupWell_) {
    p_.appendConsole(std::string(kLineBreak) + "Initializing ....." + std::string(kLineBreak));
    ShowConsole();
    // Raised by an earlier run's time-out it would fail every run that follows.
    testitem::dftLocalMinTimeout.store(false);
    {
      // The inner block ends the scope right after Execute, so the flag is false again before the
      // result is judged and before the capture.
      DefaultLocalMinScope scope;
      pre.SetDefaultLocalMinThreshold(TestProgram::m_DefaultLocalMinThreshold.load());
      pre.Execute();
    }
    // The default local-minimum mode is a controller set-up step: one that did not
    // end well (a time-out, or a mode this station cannot run) must not let the
    // run go on to a verdict as if the panel had been prepared.
    if (testitem::dftLocalMinTimeout.load() || pre.getState() != t_TState::Pass) {
      p_.appendConsole(std::string(kLineBreak) + "Warning : Initializing tool error." +
                       std::string(kLineBreak));
      ShowConsole();
      // Passing false leaves WriteFile as it was, so this line alone does not bring a verdict into
      // the datalog outside a batch.
      LogWrite("Initializing tool error.", false);
      // The text is already in the console and the datalog, so the verdict gets an empty reason.
      FailSetup("");
    }
  } else if (!current && setupWell_ && device_ != nullptr) {
    pre.SetRichText("Start Calibration ... ", true);
    device_->ControllerSendCommand(device_->m_HidTouch.get(), lv_device::protocol::kCmdCalibrate, 255);
    sleepMs(kCalibrationStartMs);
    int polls = 0;
    // If calibration is seen running on three checks, polls ends at 3 and the whole wait is about
    // 1 + 3 + 1 = 5 s. At 30 the wait is given up and the set-up fails.
    while (device_->CalibrationOnGoing() != 0 && polls < 30) {
      ++polls;
      sleepMs(kCalibrationPollMs);
    }
    sleepMs(kCalibrationSettleMs);
    if (polls == 30) {
      const std::string text = "Error : Calibration is timeout !!";
      pre.SetRichText(text, true);
      FailSetup(text);
    }
  }
  if (setupWell_) {
    if (device_ == nullptr) {
      FailSetup("Warning : No Lumivane device connected.");
      return;
    }
    CaptureReference(pre);
  }
  if (!current && setupWell_) {
    // Same object and same Execute as above, but now with defaultLocalMin false and the captured
    // images as reference. This pass also gets a report line, like an item.
    pre.SetRefData(d_.globalWindowImg, d_.globalAllImg);
    pre.SetDefaultLocalMinThreshold(TestProgram::m_DefaultLocalMinThreshold.load());
    pre.Execute();
    p_.TestItemReport(pre);
    if (pre.getState() != t_TState::Pass) {
      passed_ = false;
      const std::string text = "Error : Palm detection failed.";
      pre.SetRichText(text, true);
      FailSetup(text);
    }
  }
}

// Runs the items in list order and carries results between them: a bar code or raw data file name
// taken from one item is given to those after it. Called only while setupWell_ is true.
void RunEngine::RunItems() {
  if (TestProgram::m_EnableButtonNeedRePlugin.load() && device_ != nullptr)
    device_->set_Status_Execution_Button_Lock(true);
  for (const auto& item : p_.getTestList()) {
    // A 1 means that the images were captured from this panel; otherwise they are the zero images
    // from PreTest.
    if (d_.m_GlobalReferenceBeSet == 1) {
      item->SetRefData(d_.globalWindowImg, d_.globalAllImg);
    } else {
      item->SetInitRefImage(d_.globalWindowImg, d_.globalAllImg, d_.m_GlobalReferenceBeSet);
    }
    item->setExcelFileName(d_.m_GlobalSaveRawDataFileName);
    item->SetBarCode(d_.m_BarCodeScanned, d_.m_BarCode);
    // An exception stops only its own item. MarkStopped records it, and the item is then reported
    // and judged like any other.
    try {
      item->Execute();
    } catch (const std::exception& e) {
      item->MarkStopped(std::string("stopped: ") + e.what());
      ConsoleLine("Warning: " + item->get_XML_TestType() + " stopped: " + e.what());
    } catch (...) {
      item->MarkStopped("stopped on an unknown error");
      ConsoleLine("Warning: " + item->get_XML_TestType() + " stopped on an unknown error");
    }
    // The items are recognised by their test name, and the value is taken whether or not the item
    // passed. If the second item is "Get BarCode", the third is the first to receive the code.
    if (item->getTestName() == "Get BarCode") {
      d_.m_BarCode = item->getBarCode();
      d_.m_BarCodeScanned = true;
    } else if (item->getTestName() == "Save Raw Data") {
      d_.m_GlobalSaveRawDataFileName = item->getExcelFileName();
    }
    p_.TestItemReport(*item);
    // Anything but Pass, Idle included, makes the run fail, and passed_ never returns to true. The
    // program state set here is that of the latest item until Verdict replaces it.
    const bool itemPassed = item->getState() == t_TState::Pass;
    if (!itemPassed) passed_ = false;
    p_.setState(programStateOf(item->getState()));
    ShowConsole();
    if (!itemPassed && !d_.m_RunBatch_NoStop) break;
  }
}

// Can be called again: Finish does so after a lost write, when m_LogLineLost turns a pass into a
// failure. The reason is added only for a failed set-up; a failed item or a lost line gives the
// bare fail text.
void RunEngine::Verdict() {
  const bool passed = setupWell_ && passed_ && !d_.m_LogLineLost;
  verdict_ = VerdictText(passed, setupWell_ ? std::nullopt : std::optional(failureMessage_), d_.m_RunBatchFile);
  p_.setState(passed ? tPState::Passed : tPState::Failed);
}

// The order matters: the datalog is written first, then the console gets the verdict, then the
// dispatch tool gets the state, so a loss in the datalog reaches both.
void RunEngine::Finish() {
  Verdict();
  // A verdict the datalog lost, by a failed open as by a failed write, is a
  // failure: neither the console nor the picture may show a pass.
  if (d_.WriteFile.load() && !LogOpen()) {
    Verdict();
  } else if (d_.WriteFile.load()) {
    if (!LogWriteOpen(LoggedVerdictText(verdict_))) Verdict();
    // Closed before the move, since Windows can refuse to rename a file that is still open.
    d_.m_Datalog.Close();
    if (!TestProgram::m_UseTrunvex.load() && !d_.m_BarCode.empty()) {
      // A bar code A12 makes the target A12.txt in the datalog's folder.
      const std::filesystem::path target = BarCodeFileOf(datalogPath(), d_.m_BarCode);
      const auto moved = MoveDatalogToBarCodeFile(datalogPath(), d_.m_BarCode);
      std::error_code ec;
      // Renamed even when no fresh datalog could be made after it.
      const bool renamed = moved || (!std::filesystem::exists(datalogPath(), ec) &&
                                     std::filesystem::is_regular_file(target, ec));
      if (!moved) {
        // The first wording is for a datalog that already has its new name, where only the fresh
        // empty file is lacking; the second for one that was not moved. Neither changes the
        // verdict.
        ConsoleLine(renamed ? "Warning: " + moved.error()
                            : "Warning: the datalog stays in " + std::string(kDatalogFileName) + ": " +
                                  moved.error());
      }
    }
  }
  p_.appendConsole(std::string(kLineBreak) + verdict_ + std::string(kLineBreak));

  const std::filesystem::path tool = platform::programFolder() / kDispatchToolName;
  std::error_code error;
  if (TestProgram::m_UseTrunvex.load() && std::filesystem::is_regular_file(tool, error)) {
    const platform::Result<void> safe = IsSafeBarCode(d_.m_BarCode);
    // An empty bar code does not hold the tool back: DispatchArguments then leaves out that
    // argument.
    if (!d_.m_BarCode.empty() && !safe) {
      DispatchWarning("Warning: " + std::string(kDispatchToolName) + " not started: " + safe.error());
    } else {
      std::vector<std::string> argv{tool.string()};
      // The state is the one set by the latest Verdict call. A pass with bar code A12 sends PASS
      // and A12 as the last two arguments.
      for (auto& arg : DispatchArguments(p_.getState() == tPState::Passed, d_.m_BarCode))
        argv.push_back(std::move(arg));
      const platform::ProcessResult result =
          platform::runStationTool("dispatch tool", argv, platform::programFolder(), kDispatchTimeout);
      // A tool that never started and one that started but ended badly are told apart. For the
      // latter the exit code is shown only when the result has no error text.
      if (!result.started) {
        DispatchWarning("Warning: " + std::string(kDispatchToolName) + " not started: " + result.error);
      } else if (!result.succeeded()) {
        DispatchWarning("Warning: " + std::string(kDispatchToolName) + " did not end well: " +
                        (result.error.empty() ? "exit code " + std::to_string(result.exitCode)
                                              : result.error));
      }
    }
  }
  ShowConsole();
}

// setupWell_, passed_ and failureMessage_ are not reset here but start from their initial values,
// so each run needs a new RunEngine.
void RunEngine::Run() {
  d_.WriteFile.store(false);
  testitem::g_RunIsBatch.store(d_.m_RunBatchFile);
  d_.m_GlobalReferenceBeSet = 0;
  d_.m_BarCode.clear();
  d_.m_GlobalSaveRawDataFileName.clear();
  d_.m_BarCodeScanned = false;
  p_.setState(tPState::Running);
  p_.Reset();
  ++p_.m_Tested;
  if (d_.m_RichTextBox) d_.m_RichTextBox->clear();
  // Taken once and used for the whole run. It may be null, so the steps that use it check first.
  device_ = p_.getLumivaneDevice();

  // When the open fails, WriteFile stays false here, but the lost line already rules out a pass.
  if (d_.m_RunBatchFile && LogOpen()) {
    d_.WriteFile.store(true);
    LogWriteOpen(std::string(kBatchStartLine) + std::string(kLineBreak) + std::string(kVersionLine));
    d_.m_Datalog.Close();
  }

  bool obxFailed = false;
  // An exception from the update, the pre-test or the code around the items becomes a failed
  // set-up, so Finish still runs and gives a verdict.
  try {
    obxFailed = !ObxStep();
    if (!obxFailed) PreTestAndItems();
  } catch (const std::exception& e) {
    testitem::defaultLocalMin.store(false);
    FailSetup(std::string("Warning : ") + e.what());
    ConsoleLine(failureMessage_);
  } catch (...) {
    testitem::defaultLocalMin.store(false);
    FailSetup("Warning : The run stopped on an unknown error.");
    ConsoleLine(failureMessage_);
  }
  Finish();
  // The operator's box keeps what stopped the run before its items.
  if (obxFailed && d_.m_RichTextBox) {
    // Has to come after Finish, whose last step fills the box with the console text.
    d_.m_RichTextBox->setText(failureMessage_);
    d_.m_RichTextBox->refresh();
  }
}

void RunEngine::PreTestAndItems() {
  // Done after ObxStep, so that a reboot in that step leaves no status behind for the items.
  if (device_ != nullptr) device_->set_RebootDevice(lv_device::reboot::kIdle);
  if (TestProgram::m_SaveIDInLog.load() && device_ != nullptr && device_->ControllerType() == "S") {
    // Only the low 12 bits of the firmware id are printed, in decimal: 0x5123 gives 0x123, shown
    // as FWID = 291. The other two are hexadecimal with at least four digits, so 1 becomes 0x0001.
    const std::string line =
        FormatIdentityLine(device_->firmwareId(), device_->m_Parameters.get("XMLS_ID1"),
                           device_->m_Parameters.get("XMLS_ID2"));
    LogWrite(line, false);
  }
  TouchPanel pre(7, 0, "Local Min Check", device_);
  pre.DefProgress(d_.m_ProgressBar, d_.m_RichTextBox);
  PreTest(pre);
  // Released before the first item runs; what the items need from it is already in the run data.
  pre.Dispose(true);
  if (setupWell_) RunItems();
}

}  // namespace testprogram
