#pragma once
// The base of every test item: what a configured step of a test program holds,
// what one run of it leaves behind (state, result, error code and message,
// console and log texts), the links the run engine hands it before each run,
// the model check every kind begins with, and the events by which a running item
// reaches the main window.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine_core/item_kind_description.h"
#include "engine_core/reboot_wait.h"
#include "engine_core/test_item_event.h"
#include "engine_core/test_item_views.h"

namespace lv_device {
class LumivaneDevice;
}

namespace testprogram::testitem {

// The full-screen drawing surface; its model lives with the touch tests.
class FullScreen;

// Native window for raw touch input, handed to drawing and panel-shift items.
// Nothing in the station sets one, so it stays null.
using WindowHandle = void*;

// Item state; the numbers are what the run engine compares.
enum class t_TState : std::int32_t { Idle = 0, Pass = 1, Fail = 2, Error = 3 };

// Results and common codes shared by every kind.
inline constexpr double kResultPass = 100.0;
inline constexpr double kResultFail = 999.0;
inline constexpr std::uint32_t kErrorOpenDevice = 1001;      // "Open Device Error"
inline constexpr std::uint32_t kErrorUnsupportedModel = 1008;  // "Not support this model"
inline constexpr std::uint32_t kErrorEnableFlash = 1009;       // "Enable Flash Error"
// A reboot brought another controller back than the one that left.
inline constexpr std::uint32_t kErrorOtherController = 1010;   // "Another Device Came Back"
inline constexpr std::string_view kOtherControllerMessage = "Another Device Came Back";
// This station's own: a kind or sub-type it does not carry ("... is not
// available on this station"), and a run that ended in an error before the
// item had a code of its own. Neither is a code of the controller's maker.
inline constexpr std::uint32_t kErrorStopped = 1098;
inline constexpr std::uint32_t kErrorNotAvailable = 1099;

// Model codes of CheckModel.
inline constexpr std::int32_t kModelServed = 0;
inline constexpr std::int32_t kModelNoDevice = 1;
inline constexpr std::int32_t kModelTypeU = 3;
inline constexpr std::int32_t kModelTypeT = 4;
inline constexpr std::int32_t kModelTypeRX = 5;

// Every line break in item texts.
inline constexpr std::string_view kLineBreak = "\r\n";

class TestItem {
 public:
  // The loader and the run engine bind the controller object here; an item the
  // catalogue inserts gets it from the program, and a catalogue sample or the
  // program's empty item keeps position 0, the name "Default" and none.
  explicit TestItem(std::uint32_t subType, std::int32_t position = 0,
                    std::string_view displayName = "Default",
                    lv_device::LumivaneDevice* device = nullptr);

  virtual ~TestItem();
  TestItem(const TestItem&) = delete;
  TestItem& operator=(const TestItem&) = delete;

  // The kind whose description the item follows.
  virtual ItemKind Kind() const { return ItemKind::Base; }
  // The main window, for the kinds that draw on the full-screen surface; the
  // others have no use for it.
  virtual void set_WindowHandle(WindowHandle windowHandle) { (void)windowHandle; }

  // ---- Virtual operations, in the order the engine knows them ----
  virtual void Reset();
  // Base: clears the bypass flag of the parameter-file codec; the state stays Idle.
  virtual void Execute();
  // The engine's reference arrays and shared flag while the flag is 0; the
  // arrays stay owned by the program, which keeps them for the whole run.
  virtual void SetInitRefImage(std::span<std::uint16_t> windowImg, std::span<std::uint16_t> allImg,
                               std::int32_t& globalReferenceBeSet);
  // The surface the main window keeps for the life of the process and the
  // primary screen's size. The Qt form and panel stay on the UI side.
  virtual void PrepareEnv(std::shared_ptr<FullScreen> fullScreen, std::int32_t width,
                          std::int32_t height);
  virtual void DefProgress(std::shared_ptr<ProgressBar> progressBar,
                           std::shared_ptr<RichTextBox> richTextBox);
  // n steps of the bar, each followed by a pause of pauseMs / 10 ms when
  // pauseMs > 0; then pending window messages are processed.
  virtual void SetProgress(std::int32_t steps, std::int32_t pauseMs);
  virtual void ResetProgress(std::int32_t step, std::int32_t maximum);
  virtual void FullProgress();
  // Status line: appends to the console text and shows the whole text.
  virtual void SetRichText(std::string_view text, bool lineBreak);
  // Stores the reference images class-wide and turns their use on.
  virtual void SetRefData(std::span<const std::uint16_t> windowImg,
                          std::span<const std::uint16_t> allImg);
  virtual void ReportResult();
  virtual void SetBarCode(bool scanned, std::string_view code);
  // Releases what the item owns; safe to call more than once.
  virtual void Dispose(bool disposing);

  // ---- Model check ----
  // 0 served, 1 no usable controller, 3 type "U", 4 type "T", 5 type "R"/"X".
  std::int32_t CheckModel();
  // False (console line, state Error) when the controller's interfaces or boot
  // readiness do not meet what its type needs.
  bool CheckDevice();

  // ---- Device wrappers (test_item_device.cpp) ----
  // Command wrappers: 0 done, -1 when the controller's type or protocol does not
  // take the command (nothing is sent then); the type S flash wrappers answer the
  // serial-flash routine's own code. Without a controller object: -1.
  std::int32_t MOD_EnableFlash();
  std::int32_t MOD_DisableFlash();
  std::int32_t MOD_EnableTouch();
  std::int32_t MOD_DisableTouch();
  std::int32_t MOD_EnableReport();
  std::int32_t MOD_SetImageSrc(std::uint16_t source, bool remember);
  std::int32_t MOD_GetRawDataPreSetting(std::uint16_t source);
  std::int32_t MOD_SoftReset();
  std::int32_t MOD_RestartDevice();
  // Starts a calibration and waits for its end: false when it was still going
  // after ten polls.
  bool StartCalibration();
  // The sensing window and the frame size from the parameter model, each cut to
  // 16 bits. Throws parameters::ParameterError for a name the model lacks (and
  // when there is no controller object).
  void MOD_GetPhyParams(std::uint16_t& firstColumn, std::uint16_t& lastColumn,
                        std::uint16_t& firstRow, std::uint16_t& lastRow,
                        std::uint16_t& frameWidth, std::uint16_t& frameHeight);
  // Tagged parameters by id: "0x" and hexadecimal digits, or a decimal integer;
  // 0 for an unknown id, a text that does not parse or a value too wide.
  std::uint32_t MOD_GetUInt32(std::uint16_t id);
  std::uint16_t MOD_GetUInt16(std::uint16_t id);
  // Store "0x" and at least four upper-case digits, or the signed decimal text.
  // Throw parameters::ParameterError for an id the set lacks.
  void MOD_SetUInt16(std::uint16_t id, std::uint32_t value);
  void MOD_SetInt16(std::uint16_t id, std::int32_t value);

  // The longest the flash-mode and normal-mode waits poll before they give up;
  // MOD_EnableFlash and MOD_DisableFlash then answer kModeWaitTimedOut.
  static constexpr std::int64_t kModeWaitLimitMs = 10000;
  static constexpr std::int32_t kModeWaitTimedOut = 8;

  // ---- Events ----
  ItemEvent EventStartRun;
  ItemEvent EventStopRun;
  ItemEvent EventMonitorReset;
  ItemEvent EventTriggerConDisconButton;

  // ---- Properties (loader and engine) ----
  std::int32_t get_Position() const { return m_Position; }
  void set_Position(std::int32_t position) { m_Position = position; }
  std::uint32_t get_SubType() const { return m_SubType; }
  void set_SubType(std::uint32_t subType) { m_SubType = subType; }
  double get_LowLimit() const { return m_LowLimit; }
  void set_LowLimit(double v) { m_LowLimit = v; }
  double get_HighLimit() const { return m_HighLimit; }
  void set_HighLimit(double v) { m_HighLimit = v; }
  const std::string& get_StrValue() const { return m_StrValue; }
  void set_StrValue(std::string_view v) { m_StrValue = std::string(v); }
  bool get_enLog() const { return m_enLog; }
  void set_enLog(bool v) { m_enLog = v; }
  bool get_enConsole() const { return m_enConsole; }
  void set_enConsole(bool v) { m_enConsole = v; }
  std::uint32_t get_Errorcode() const { return m_ErrorCode; }
  const std::string& get_ErrorMsg() const { return m_ErrorMsg; }
  const std::string& get_XML_TestType() const { return m_XML_TestType; }
  const std::string& get_XML_TestName() const { return m_XML_TestName; }
  const std::string& get_Type() const { return m_Type; }
  const std::string& get_Description() const { return m_Description; }
  static void set_UseGlobalData(std::uint16_t v) { isUseGlobalData.store(v); }
  static std::uint16_t get_UseGlobalData() { return isUseGlobalData.load(); }

  // ---- Methods (program editor) ----
  t_TState getState() const { return m_TestState; }
  // For an item whose run ended in an exception: whatever state it had reached
  // before, it did not finish, so it must not count as passed. It keeps the
  // code it had, or takes kErrorStopped.
  void MarkStopped(std::string_view why);
  const std::string& getTestName() const { return m_TestName; }
  const std::string& getLogContent() const { return m_LogContent; }
  const std::string& getConsole() const { return m_Console; }
  const std::string& getXmlTestType() const { return m_XML_TestType; }
  const std::string& getXmlTestName() const { return m_XML_TestName; }
  bool getEnConsole() const { return m_enConsole; }
  bool getEnLog() const { return m_enLog; }
  double getLowLimit() const { return m_LowLimit; }
  double getHighLimit() const { return m_HighLimit; }
  const std::string& getStrValue() const { return m_StrValue; }
  const std::string& getBarCode() const { return m_BarCode; }
  const std::string& getExcelFileName() const { return m_OuterSaveRawDataFileName; }
  double getResult() const { return m_Result; }

  void setTestName(std::string_view name) { m_TestName = std::string(name); }
  void setEnConsole(bool v) { m_enConsole = v; }
  void setEnLog(bool v) { m_enLog = v; }
  void setLowLimit(double v) { m_LowLimit = v; }
  void setHighLimit(double v) { m_HighLimit = v; }
  void setStrValue(std::string_view v) { m_StrValue = std::string(v); }
  // The list label; the editor may replace it.
  void setTestType(std::string_view label) { m_Type = std::string(label); }
  void setSubType(std::uint32_t subType) { m_SubType = subType; }
  void setExcelFileName(std::string_view name) { m_OuterSaveRawDataFileName = std::string(name); }

  // ---- Links ----
  lv_device::LumivaneDevice* getLumivaneDevice() const { return m_LumivaneDevice; }
  void setLumivaneDevice(lv_device::LumivaneDevice* device) { m_LumivaneDevice = device; }
  const std::shared_ptr<ProgressBar>& getProgressBar() const { return m_progressBar; }
  const std::shared_ptr<RichTextBox>& getRichTextBox() const { return m_richTextBox; }

  // ---- Class-wide reference images ----
  static const std::vector<std::uint16_t>& windowImage();
  static const std::vector<std::uint16_t>& allImage();

  bool get_BypassRefImg() const { return m_BypassRefImg; }
  void set_BypassRefImg(bool v) { m_BypassRefImg = v; }
  bool get_Chk_XMLSID() const { return m_Chk_XMLSID; }

 protected:
  // Base set-up: names, description, list label, sub-type and switches.
  void SetupDesc(std::uint32_t subType);
  // Kinds' set-up helper: kind name, sub-type name, list label "<kind><tabs>: <name>".
  void SetNames(std::string_view kindName, std::string_view subTypeName,
                std::string_view labelPrefix);

  // The start of every kind's run: trace line "<className>::Execute()", progress
  // reset to maximum `progressMax`, error cleared, one step. A kind that needs no
  // controller starts with this alone.
  void BeginRun(std::string_view className, std::int32_t progressMax);
  // The model check of a kind that needs a controller. False when it failed; the
  // error code, message, state and the filled bar are then as the run engine
  // expects, and no event has been raised.
  bool CheckController();
  // BeginRun, then CheckController: the start of a kind that needs a controller.
  bool RunPrologue(std::string_view className, std::int32_t progressMax);

  // A console line (text and line break, shown with the next status line) and a
  // log line.
  void AddConsoleLine(std::string_view text);
  void AddLog(std::string_view text);

  // Sets result 999 with the given code and message.
  void Fail(std::uint32_t errorCode, std::string_view message);

  // Runs `body`. What it throws does not leave here: the item fails (result 999,
  // state Fail) with `stoppedCode` and a message naming what stopped it, unless a
  // step had already failed with a code of its own, which stays; a "Warning: "
  // console line tells what stopped the run; then `cleanUp` runs, so that the
  // controller and the main window are not left where the step left them. What
  // `cleanUp` throws is caught too.
  void RunGuarded(std::uint32_t stoppedCode, const std::function<void()>& body,
                  const std::function<void()>& cleanUp);
  // One step of a clean-up whose failure is not reported: the first failure is
  // reported already, and a device that fails again must not keep the rest of the
  // clean-up (the stop event above all) from running.
  static void CleanUpStep(const std::function<void()>& step);

  // Soft-resets the controller and waits as `how` says for it to leave and come
  // back through the main window's device-change handling (status lines,
  // progress steps, reboot states 1 and 2, EventMonitorReset). The reboot state
  // is left as the wait found it (22 when back).
  RebootResult WaitForReboot(const RebootWait& how);
  // Reads serial-flash bytes 0 to 31 (flash access must be on) and checks the
  // boot marker. False after a failed read (1931 "Read Boot Sector Error") or a
  // wrong marker (1932 "Boot Magic Number Error", with its log line, console
  // line and message box).
  bool CheckBootSector();

  // ---- Steps the setup items share (test_item_steps.cpp) ----
  // The debug interface: opening marks it closed first, so that it always
  // starts the controller's debug stream, and closing always stops it.
  void OpenDebugInterface();
  void CloseDebugInterface();
  // False, with the console line "Enable Flash Error." and kErrorEnableFlash
  // "Enable Flash Error", for an answer of MOD_EnableFlash other than 0.
  bool FlashAccessGranted(std::int32_t answer);
  // One parameter-flash operation and the pause after it. Any answer but 0,
  // "not supported" too, leaves the flash not as asked: the console gets
  // `failureLine`, a line break and "Error code = <answer>", and the item fails
  // with `code` and `message`.
  bool ParameterFlashStep(std::int32_t operation, std::int64_t pauseMs, std::string_view failureLine,
                          std::uint32_t code, std::string_view message);
  // `line` as a console line and as a log line.
  void AddConsoleAndLog(std::string_view line);

  // For a kind or sub-type whose run this station does not carry: after the
  // prologue, fails with result 999, code kErrorNotAvailable, a "Warning: "
  // console line and the message "<what> is not available on this station",
  // so that no unbuilt test can pass.
  void FailNotAvailable(std::string_view className, std::int32_t progressMax);
  // The failure itself, for `what` ("<kind> \"<sub-type>\"" and any more words).
  void FailUnavailable(std::string_view what);

  // Configuration.
  std::string m_XML_TestType;
  std::string m_XML_TestName;
  std::string m_TestName;
  std::uint32_t m_SubType = 0;
  double m_LowLimit = 0;
  double m_HighLimit = 0;
  std::string m_StrValue;
  bool m_enConsole = true;
  bool m_enLog = true;
  std::int32_t m_Position = 0;
  std::string m_Type;
  std::string m_Description;

  // Outcome of a run.
  t_TState m_TestState = t_TState::Idle;
  double m_Result = 0;
  std::uint32_t m_ErrorCode = 0;
  std::string m_ErrorMsg;
  std::string m_Console;
  std::string m_LogContent;

  // Links set from outside.
  lv_device::LumivaneDevice* m_LumivaneDevice = nullptr;
  std::shared_ptr<ProgressBar> m_progressBar;
  std::shared_ptr<RichTextBox> m_richTextBox;
  std::string m_BarCode;
  std::string m_OuterSaveRawDataFileName;
  std::span<std::uint16_t> globalWindowImg;
  std::span<std::uint16_t> globalAllImg;
  std::int32_t* m_GlobalReferenceBeSet = nullptr;

  // Codec state.
  bool m_Chk_XMLSID = false;
  bool m_BypassRefImg = false;

  // Class-wide: shared by all items; one run exists at a time.
  static inline std::atomic<std::uint16_t> isUseGlobalData{0};
  static std::vector<std::uint16_t> m_ptrWindowImg;
  static std::vector<std::uint16_t> m_ptrAllImg;

 private:
  bool disposed_ = false;

  // Waits of the flash wrappers: true once the wanted mode shows (or the
  // controller cannot tell), false when the bound ran out.
  bool WaitForFlashMode(bool wanted);
  // The one body behind MOD_EnableFlash and MOD_DisableFlash.
  std::int32_t SwitchFlashMode(bool on);
};

}  // namespace testprogram::testitem
