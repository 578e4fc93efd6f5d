#pragma once
// The operator's station window: the identity panel of the connected controller,
// START and its result picture, the golden-sample capture, the password cover over
// the engineering buttons, and on its UI thread the connection, the device-change
// monitor and the run engine's requests. The rules behind it live in ui/core.

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine_core/test_item_views.h"
#include "engine/program/test_program.h"
#include "panel/touch/full_screen.h"
#include "platform/hid/host.h"
#include "platform/result.h"
#include "ui/core/command_line.h"
#include "ui/core/controller_connection.h"
#include "ui/core/reboot_tracker.h"
#include "ui/core/run_control.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScreen;
class QPushButton;
class QTextEdit;

namespace lv_device {
class LumivaneDevice;
}

namespace LumivaneGUI {

class DeviceParameters;
class RecordingUi;
class FullScreenWindow;
class Stavlo_Params;

inline constexpr std::string_view kStationTitle = "RQX441X(S) STAVLO - V1.0.8.3 (WIN 7)";

class MainForm : public QWidget,
                 public ConnectionWindow,
                 public DeviceChangeWindow,
                 public RunControlWindow {
  Q_OBJECT
 public:
  // Builds the controls only; startUp() makes the rest.
  MainForm(CommandArguments arguments, std::filesystem::path programFolder,
           QWidget* parent = nullptr);
  ~MainForm() override;

  // The construction sequence. Answers an exit code when the process must end
  // at once (a batch start without a controller), nullopt otherwise.
  std::optional<int> startUp();
  // The batch run; answers the process's exit code.
  int runBatch();
  bool batchMode() const { return line_.runBatchFile; }

  // ---- what tests and the engine's requests reach ----
  void button_Start_Click();
  void button_Golden_Click();
  void button_Advance_Click();
  void button1_Click();
  void button_Config_Click();
  void StartAlgo_Click();
  void refreshWindow(int n);
  void showAdvance(bool visible);
  void handleMessage(const WindowMessage& message);
  void handleNotice(const hid::Notice& notice);
  // The program's requests, on the UI thread.
  void CatchMonitorReset();
  void CatchChangeRichTextBoxColor();
  void CatchClickConDisconButton();

  lv_device::LumivaneDevice& device() { return *m_LumivaneDevice; }
  testprogram::TestProgram& program() { return *m_TestProgram; }
  ControllerConnection& connection() { return *connection_; }
  ResultPicture picture() const { return picture_; }
  bool coverShown() const;
  const std::string& p_FilePath() const { return p_FilePath_; }
  // The program editor while it is open.
  Stavlo_Params* editorWindow() const;

  // The password dialog; tests replace it (nullopt: not confirmed with Ok).
  std::function<std::optional<std::string>()> askPassword;

  // ---- controls ----
  QPushButton* button_Golden = nullptr;
  QPushButton* button_Config = nullptr;
  QPushButton* button1 = nullptr;
  QPushButton* button_Advance = nullptr;
  QCheckBox* checkBox_Continue = nullptr;
  QLineEdit* textBox_ICSerialNumber = nullptr;
  QLineEdit* textBox_XmlID1 = nullptr;
  QLineEdit* textBox_XmlID2 = nullptr;
  QLineEdit* textBox_Model = nullptr;
  QLineEdit* textBox_SN = nullptr;
  QLineEdit* textBox_HWID = nullptr;
  QPushButton* StartAlgo = nullptr;
  QLabel* pictureBox_pass = nullptr;
  QLabel* pictureBox_fail = nullptr;
  QLabel* pictureBox_run = nullptr;
  QPushButton* button_Start = nullptr;
  QTextEdit* richTextBox_Console = nullptr;
  QProgressBar* progressBar_Main = nullptr;
  QLineEdit* textBox_Status = nullptr;
  QWidget* panel1 = nullptr;

  // ---- ConnectionWindow ----
  void setConsole(std::string_view text) override;
  void setOpenCloseText(std::string_view text) override;
  void updateModelStatus(int n) override;
  void showIdentity(const IdentityValues& values) override;
  void registerRawInput() override;
  void bringToFront() override;

  // ---- DeviceChangeWindow ----
  bool touchAttached() override;
  void decodeRawInput() override;
  void clearResult() override;
  bool CheckDeviceConnect() override;
  void DeviceDisconnect() override;
  bool fastConnection() override;
  std::int32_t connectionDelayMs() override;
  std::uint32_t searchVid() override;
  std::uint32_t searchPid() override;
  void pauseMs(std::int32_t ms) override;

  // ---- RunControlWindow ----
  void setEnabled(Control control, bool enabled) override;
  bool continueTicked() override;
  void showPicture(ResultPicture picture) override;
  void showCover() override;
  void wakeUp() override;
  std::int32_t checkHashCode() override;
  bool cleanLogBeforeTest() override;
  void cleanLog() override;
  void prepareRun() override;
  void threadRun() override;
  testprogram::tPState programState() override;
  void function_GetXMLID() override;
  void runEnded() override;
  void warnAfterRun(std::string_view text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildControls();
  // Centres the window on the primary screen; nullptr without one.
  const QScreen* placeOnPrimaryScreen();
  void makeProgram();
  // Why the working program could not be read, when it could not.
  platform::Result<void> readWorkingProgram(bool takePassword, bool reportFailures);
  // A batch start that stops before its run ends its record in the datalog.
  void stopBatchStart(std::string_view reason);
  void subscribeProgram();
  void unsubscribeProgram();
  void attachViews();
  void MainForm_Activated();
  void shutdown();
  void rememberInterfaceNames();
  // The notices a run held back, handled with the run's console kept.
  void replayAfterRun();
  void setStatus(std::string_view text);
  // The console's text, from its last line; a close asked for during the run
  // stays said under it.
  void showConsole(const QString& text);
  void processEvents();

  CommandArguments arguments_;
  CommandLine line_;
  std::filesystem::path programFolder_;
  std::string p_FilePath_;

  std::unique_ptr<lv_device::LumivaneDevice> m_LumivaneDevice;
  std::unique_ptr<DeviceParameters> DeviceParameters_wnd;
  std::unique_ptr<testprogram::TestProgram> m_TestProgram;
  std::shared_ptr<testprogram::testitem::FullScreen> m_FullScreen;
  std::unique_ptr<FullScreenWindow> fullScreenWindow_;
  QPointer<Stavlo_Params> Stavlo_Params_wnd;
  std::shared_ptr<testprogram::testitem::ProgressBar> progressModel_;
  std::shared_ptr<testprogram::testitem::RichTextBox> consoleModel_;
  std::unique_ptr<ControllerConnection> connection_;
  std::unique_ptr<RebootTracker> tracker_;
  std::unique_ptr<RunControl> runControl_;
  InterfaceNames interfaceNames_;
  // What the start-up has told the operator, while it runs.
  const RecordingUi* startUpTold_ = nullptr;

  struct Tokens {
    testprogram::TestProgram::Token startRun = 0, stopRun = 0, monitorReset = 0, color = 0,
                                    conDiscon = 0;
  } tokens_;

  // The password cover is up: the golden, configuration and change-password
  // buttons do nothing.
  bool coverUp_ = false;
  // The HID host is the simulated one: the status line says so.
  bool simulated_ = false;
  ResultPicture picture_ = ResultPicture::None;
  std::int32_t ScreenWidth = 0;
  std::int32_t ScreenHeight = 0;
  bool shutDown_ = false;
  bool closeAfterRun_ = false;
  bool keepRunConsole_ = false;
  std::atomic<bool> alive_{true};
};

}  // namespace LumivaneGUI
