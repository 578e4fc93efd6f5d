// The main window's construction sequence, batch run and shutdown, and the
// handlers of the program's requests and of the HID host's notices.
#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "device/controller/controller_protocol.h"
#include "device/controller/lumivane_device.h"
#include "device/timed_pauses.h"
#include "engine_core/console_trace.h"
#include "engine_core/settings.h"
#include "engine/items/kept_files.h"
#include "engine/run/run_engine.h"
#include "platform/clock.h"
#include "platform/hid/host.h"
#include "platform/ini.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "ui/core/device_parameters.h"
#include "ui/core/identity_texts.h"
#include "ui/core/keys_report.h"
#include "ui/core/process_flags.h"
#include "ui/core/program_editor.h"
#include "ui/core/program_file_scrambling.h"
#include "ui/core/program_requests.h"
#include "ui/core/recording_ui.h"
#include "ui/core/run_engine_bridge.h"
#include "ui/widgets/blocking_call.h"
#include "ui/widgets/full_screen_window.h"
#include "ui/widgets/guarded_slot.h"
#include "ui/widgets/main_window.h"
#include "ui/widgets/please_wait.h"
#include "ui/widgets/qt_ui_services.h"

namespace LumivaneGUI {

namespace {

// Between the two "connecting" status lines at start-up.
constexpr std::int64_t kStatusPauseMs = 100;
// Between the start-up's two connection tries while the controller boots.
constexpr std::int64_t kConnectRetryMs = 500;
// After a batch run, before the held-back notices are answered.
constexpr std::int64_t kAfterBatchRunMs = 1000;
// A station that does not start in the folder it was given, in either mode.
constexpr int kStationFolderRefusedExitCode = 1;
// One step of the DEBUG batch wait window.
constexpr std::int64_t kBatchWaitStepMs = 1000;


constexpr std::string_view kSettingsDefaultsText =
    "The station goes on with the default settings until config.ini is mended.";

// The wait window after a DEBUG batch run.
constexpr int kBatchWaitSteps = 30;
constexpr int kBatchWaitStep = 1;

void sleepMs(std::int64_t ms) { platform::clock().sleepMs(ms); }

// Runs `work` on the window's thread, waiting for it when called from another.
void onUiThread(QObject* context, const std::function<void()>& work) {
  callOnThreadOf(context, work);
}

testprogram::WindowSettings windowSettings(const std::filesystem::path& folder) {
  testprogram::WindowSettings settings;
  testprogram::readWindowSettings(folder / testprogram::kSettingsFileName, settings);
  return settings;
}

}  // namespace

MainForm::~MainForm() {
  alive_.store(false);
  shutdown();
}

std::optional<int> MainForm::startUp() {
  // What the start-up tells the operator is kept for the record of a batch
  // start that stops.
  RecordingUi told(platform::ui());
  const platform::ScopedUi recording(told);
  startUpTold_ = &told;
  struct Forget {
    const RecordingUi*& told;
    ~Forget() { told = nullptr; }
  } forget{startUpTold_};
  // A station on the simulated controller says so, on the trace, in the status
  // line and in the datalog above each verdict.
  simulated_ = hid::host().simulated();
  testprogram::TestProgram::m_SimulatedController.store(simulated_);
  if (simulated_) testprogram::ConsoleShow(kSimulatedTraceText);
  // The speed factor of the timed pauses.
  lv_device::GetCpuSpeed();
  // Where the window will stand: the boxes of the start-up centre on it.
  placeOnPrimaryScreen();
  // The password cover; no result picture.
  showAdvance(true);
  showPicture(ResultPicture::None);
  line_ = parseCommandLine(arguments_);
  // The station folder holds the keys, the settings and the programs: before any
  // of them is read, or anything is made in it, it is proved this account's own.
  if (const std::string refusal = platform::proveStationFolder(programFolder_, static_cast<std::uint32_t>(::geteuid()));
      !refusal.empty()) {
    testprogram::ConsoleShow(refusal);
    platform::ui().warning(refusal, kStationErrorCaption);
    return kStationFolderRefusedExitCode;
  }
  p_RunBatchFile.store(line_.runBatchFile);
  p_RunBatch_VidPid.store(line_.vidPid);
  p_RunBatch_Vid.store(line_.vid);
  p_RunBatch_Pid.store(line_.pid);
  p_RunBatch_NoStop.store(line_.noStop);
  p_RunBatch_Debug.store(line_.debug);
  p_RunBatch_Msg.store(line_.msg);
  p_RunBatch_Recovery.store(false);
  if (line_.idsRefused) {
    testprogram::ConsoleShow("The vendor and product id on the command line are not hexadecimal; "
                             "they are ignored.");
  }
  // The folder the items keep a panel's files in: a folder that cannot be used is
  // said now, before a run needs it.
  try {
    platform::keptFolder();
  } catch (const std::exception& e) {
    testprogram::ConsoleShow(std::string("No folder for kept files: ") + e.what());
  }
  // A backup that no restore freed may hold a panel's only tuning, and the
  // firmware item erases nothing on that panel while it is there.
  for (const auto& backup : testprogram::testitem::KeptBackups()) {
    testprogram::ConsoleShow("Warning: the parameter-flash backup " + backup.string() +
                             " was never restored; a parameter-file item naming it puts it back.");
  }
  // So may a calibration copy that a parameter-file run kept when it stopped
  // after erasing the flash.
  for (const auto& copy : testprogram::testitem::KeptFiles(testprogram::testitem::kCalibrationStem,
                                                           testprogram::testitem::kCalibrationExtension)) {
    testprogram::ConsoleShow("Warning: the calibration copy " + copy.string() +
                             " is kept: a panel's calibration before programming.");
  }
  // The controller object and its notices (every HID interface, once).
  m_LumivaneDevice = std::make_unique<lv_device::LumivaneDevice>();
  auto& dev = *m_LumivaneDevice;
  if (dev.m_HidTouch) {
    dev.m_HidTouch->messagePump = [] { platform::ui().pump(); };
    QPointer<MainForm> self(this);
    dev.m_HidTouch->requestDeviceNotificationsToForm([self](const hid::Notice& notice) {
      // The host's notice thread: carry the notice over to the window's thread.
      if (!self) return;
      QMetaObject::invokeMethod(self.data(), [self, notice] {
        if (self) runGuarded([&] { self->handleNotice(notice); });
      }, Qt::QueuedConnection);
    });
  }
  dev.set_DebugInterfaceOpen(false);
  DeviceParameters_wnd = std::make_unique<DeviceParameters>(dev);
  dev.set_firmwareId(0);
  dev.set_hardwareId(0);
  ConnectionSettings settings;
  settings.programFolder = programFolder_;
  // The maker's vendor ids are part of the station's configuration.
  const auto ini = platform::IniFile::load(programFolder_ / testprogram::kSettingsFileName);
  // A settings file the station may not take (another user's, or one others may
  // write) is said once; every reader of it then takes the defaults.
  if (!ini.error().empty()) {
    const std::string text = ini.error() + "\n" + std::string(kSettingsDefaultsText);
    testprogram::ConsoleShow(text);
    platform::ui().warning(text, kStationErrorCaption);
  }
  const auto window = windowSettings(programFolder_);
  settings.makerVid1 = window.makerVid1;
  settings.makerVid2 = window.makerVid2;
  connection_ = std::make_unique<ControllerConnection>(dev, *DeviceParameters_wnd, *this,
                                                       settings);
  tracker_ = std::make_unique<RebootTracker>(dev.m_RebootDevice,
                                             dev.m_Status_Execution_Button_Lock,
                                             g_ProcessGoing, *this);
  runControl_ = std::make_unique<RunControl>(dev.m_RebootDevice,
                                             dev.m_Status_Execution_Button_Lock, g_ProcessGoing,
                                             p_RunBatch_NoStop, *this);
  p_FilePath_ = programFilePath(line_.programFile, programFolder_);
  // The keys: one report of what keys.ini lacks or how it is kept, before anything
  // needs them; the station goes on without what is missing.
  const platform::Keys& keys = platform::Keys::station();
  if (const auto report = keysStartupReport(keys)) {
    testprogram::ConsoleShow(report->text);
    platform::ui().warning(report->text, report->caption);
  }
  // The default station password.
  if (const auto& key = keys.powerKey(); key.ok()) dev.set_DefinedPSW(key.value());
  // The program, its settings, its file and its events.
  makeProgram();
  // A batch run of a program that cannot be read would run no item of it.
  if (const auto read = readWorkingProgram(true, line_.runBatchFile); !read && line_.runBatchFile) {
    stopBatchStart(read.error());
    return exitCodeFor(true);
  }
  g_UpdateConfig.store(false);
  g_ProcessGoing.store(false);
  attachViews();
  updateModelStatus(2);
  sleepMs(kStatusPauseMs);
  updateModelStatus(2);
  sleepMs(kStatusPauseMs);
  // Two tries while the controller boots.
  dev.set_DeviceBootReady(false);
  for (int i = 0; i < 2; ++i) {
    if (CheckDeviceConnect()) break;
    sleepMs(kConnectRetryMs);
  }
  if (dev.DeviceBootReady()) {
    function_GetXMLID();
  } else if (line_.runBatchFile) {
    if (dev.firmwareId() == lv_device::protocol::kRecoveryFirmwareId) {
      testprogram::ConsoleShow("Enter the recovery mode !");
      p_RunBatch_Recovery.store(true);
    } else {
      testprogram::ConsoleShow("Device not found !");
      stopBatchStart("Device not found !");
      return exitCodeFor(true);
    }
  }
  if (const QScreen* screen = placeOnPrimaryScreen()) {
    ScreenWidth = screen->geometry().width();
    ScreenHeight = screen->geometry().height();
  }
  bringToFront();
  dev.set_RebootDevice(lv_device::reboot::kIdle);
  g_Input_RebootDevice.store(0);
  g_Output_RebootDevice.store(0);
  // The full-screen surface, hidden until an item uses it.
  m_FullScreen = std::make_shared<testprogram::testitem::FullScreen>(ScreenWidth, ScreenHeight,
                                                                     false, 0);
  fullScreenWindow_ = std::make_unique<FullScreenWindow>(m_FullScreen);
  return std::nullopt;
}

const QScreen* MainForm::placeOnPrimaryScreen() {
  // Fixed size, centred on the primary screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) move(screen->geometry().center() - rect().center());
  return screen;
}

int MainForm::runBatch() {
  const auto settings = windowSettings(programFolder_);
  if (settings.showGuiInBatchMode) {
    show();
    // A START that runs nothing still ends the batch run's record.
    if (!runControl_->start()) stopBatchStart("The batch run did not start.");
    close();
    return exitCodeFor(true);
  }
  g_ProcessGoing.store(true);
  prepareRun();
  executeRun(*m_TestProgram, true, p_RunBatch_NoStop.load());
  sleepMs(kAfterBatchRunMs);
  g_ProcessGoing.store(false);
  replayAfterRun();
  if (line_.debug) {
    // The bar runs its thirty one-second steps, and its label says so.
    PleaseWait wait(this);
    wait.label1->setText(QStringLiteral("Close Window After 30 Sec..."));
    wait.progressBar1->setRange(0, kBatchWaitSteps);
    wait.progressBar1->setValue(0);
    wait.show();
    for (int i = 0; i < kBatchWaitSteps; ++i) {
      sleepMs(kBatchWaitStepMs);
      wait.progressBar1->setValue(wait.progressBar1->value() + kBatchWaitStep);
      processEvents();
    }
    wait.close();
  }
  return exitCodeFor(true);
}

void MainForm::makeProgram() {
  m_TestProgram = std::make_unique<testprogram::TestProgram>();
  m_TestProgram->setLumivaneDevice(m_LumivaneDevice.get());
  m_TestProgram->LoadINI(programFolder_);
  if (line_.vidPid) {
    m_TestProgram->m_DefinedVID = line_.vid;
    m_TestProgram->m_DefinedPID = line_.pid;
  }
  connection_->setProgram(m_TestProgram.get());
  subscribeProgram();
}

platform::Result<void> MainForm::readWorkingProgram(bool takePassword, bool reportFailures) {
  // The program is deciphered in memory: no plain or .enc copy is written, so
  // nothing of the user's can be replaced or removed.
  const std::string pswFile = p_FilePath_ + "p";
  const auto failed = [&](std::string_view text) {
    const std::string why = aboutFile(text, pswFile);
    if (reportFailures) platform::ui().message(why, kErrorCaption);
    return platform::Result<void>::failure(why);
  };
  ProgramPassword password{};
  const auto desForm = Decrypt_PswFile(pswFile, password);
  if (!desForm) {
    const std::string& refusal = desForm.error();
    if (refusal.empty()) return failed(kDecodePswFileFail);
    // A program another account made or may change is said whenever it is met:
    // its items would run as this account.
    testprogram::ConsoleShow(refusal);
    platform::ui().warning(refusal, kStationErrorCaption);
    return platform::Result<void>::failure(refusal);
  }
  const auto plain = DecryptProgramBytes(*desForm);
  if (!plain.ok()) return failed(kDecodeFileFail);
  std::istringstream in(std::string(plain.value().begin(), plain.value().end()));
  m_TestProgram->loadProgram(in);
  if (takePassword) m_LumivaneDevice->set_DefinedPSW(password);
  return platform::Result<void>::success();
}

void MainForm::stopBatchStart(std::string_view reason) {
  // What the start-up told the operator, and what the connection said of the
  // controller it could not take, belong to the reason; each once.
  std::vector<std::string> lines;
  const auto add = [&lines](std::string line) {
    if (!line.empty() && std::find(lines.begin(), lines.end(), line) == lines.end())
      lines.push_back(std::move(line));
  };
  add(std::string(reason));
  if (startUpTold_ != nullptr) {
    for (auto& text : startUpTold_->told()) add(std::move(text));
  }
  add(richTextBox_Console->toPlainText().trimmed().toStdString());
  std::string text;
  for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
  testprogram::LogStoppedBatchStart(text);
}

void MainForm::subscribeProgram() {
  auto& p = *m_TestProgram;
  tokens_.startRun = p.add_EventStartRun([](testprogram::TestProgram&) {});
  tokens_.stopRun = p.add_EventStopRun([](testprogram::TestProgram&) {});
  tokens_.conDiscon = p.add_EventClickConDisconButton(
      [this](testprogram::TestProgram&) { onUiThread(this, [this] { CatchClickConDisconButton(); }); });
  tokens_.monitorReset = p.add_EventTPMonitorReset(
      [this](testprogram::TestProgram&) { onUiThread(this, [this] { CatchMonitorReset(); }); });
  tokens_.color = p.add_EventChangeRichTextBoxColor([this](testprogram::TestProgram&) {
    onUiThread(this, [this] { CatchChangeRichTextBoxColor(); });
  });
}

void MainForm::unsubscribeProgram() {
  if (!m_TestProgram) return;
  auto& p = *m_TestProgram;
  p.remove_EventStartRun(tokens_.startRun);
  p.remove_EventStopRun(tokens_.stopRun);
  p.remove_EventTPMonitorReset(tokens_.monitorReset);
  p.remove_EventChangeRichTextBoxColor(tokens_.color);
  p.remove_EventClickConDisconButton(tokens_.conDiscon);
  tokens_ = {};
}

void MainForm::attachViews() {
  progressModel_ = std::make_shared<testprogram::testitem::ProgressBar>();
  consoleModel_ = std::make_shared<testprogram::testitem::RichTextBox>();
  QPointer<QProgressBar> bar(progressBar_Main);
  // The run thread changes the models; the widgets follow on the UI thread.
  progressModel_->setChangedHandler([bar](std::int32_t value, std::int32_t maximum) {
    postToThreadOf(bar.data(), [bar, value, maximum] {
      if (!bar) return;
      bar->setMaximum(maximum);
      bar->setValue(value);
    });
  });
  QPointer<MainForm> self(this);
  consoleModel_->setChangedHandler([self](const std::string& text) {
    postToThreadOf(self.data(), [self, text] {
      if (self) self->showConsole(QString::fromStdString(text));
    });
  });
}

// ---- the program's requests ----------------------------------------------------------

void MainForm::CatchMonitorReset() {
  // The controller taken back answers what the run held back of its reboot:
  // replayed after the run, it would release the live controller and free START.
  answerMonitorReset(*m_LumivaneDevice, [this] { return tracker_->reconnect(); });
}

void MainForm::CatchChangeRichTextBoxColor() {
  const QString target = QStringLiteral("Please don't touch the TP.");
  QTextCursor found = richTextBox_Console->document()->find(target);
  if (found.isNull()) return;
  QTextCharFormat format;
  format.setForeground(Qt::red);
  format.setFontPointSize(30);
  format.setFontWeight(QFont::Bold);
  found.mergeCharFormat(format);
}

void MainForm::CatchClickConDisconButton() {
  m_LumivaneDevice->set_RebootDevice(lv_device::reboot::kIdle);
  StartAlgo->setEnabled(false);
  setConsole("Updating Obx ...\nDon't move!!!");
  progressBar_Main->setValue(0);
  const bool releasing = !m_LumivaneDevice->DSP_Stopped.load();
  // The controller taken back answers what the run held back of its restart.
  answerConnectDisconnect(
      *m_LumivaneDevice, [this] { return tracker_->reconnect(); }, [this] { DeviceDisconnect(); });
  if (releasing) setStatus("Wait operation done...");
}

// ---- notices and messages --------------------------------------------------------------

void MainForm::rememberInterfaceNames() { interfaceNames_.remember(); }

void MainForm::handleNotice(const hid::Notice& notice) {
  handleMessage(interfaceNames_.messageOf(notice));
}

void MainForm::handleMessage(const WindowMessage& message) {
  if (tracker_) tracker_->handle(message);
}

bool MainForm::fastConnection() { return windowSettings(programFolder_).fastConnection; }
std::int32_t MainForm::connectionDelayMs() {
  return windowSettings(programFolder_).connectionDelayMs;
}

void MainForm::MainForm_Activated() {
  if (g_ProcessGoing.load() || !m_LumivaneDevice) return;
  const auto& touch = m_LumivaneDevice->m_HidTouch;
  if (touch && touch->isDeviceAttached() && !touch->isRegistered()) registerRawInput();
  if (!g_UpdateConfig.load()) return;
  bringToFront();
  unsubscribeProgram();
  makeProgram();
  // The station password stays as it is; the program the editor saved replaces
  // the one in use.
  const bool readBack = readWorkingProgram(false, true).ok();
  button_Start->setEnabled(readBack && g_BackupStartBtn.load());
  button_Golden->setEnabled(readBack && g_BackupStartBtn.load());
  for (Control c : {Control::OpenClose, Control::Config, Control::ChangePassword,
                    Control::Continue}) {
    setEnabled(c, true);
  }
  g_UpdateConfig.store(false);
}

void MainForm::shutdown() {
  if (shutDown_ || !m_LumivaneDevice) return;
  shutDown_ = true;
  // The station wrote no program copy of its own, so there is nothing to delete.
  if (DeviceParameters_wnd) DeviceParameters_wnd->destroyConfig();
  unsubscribeProgram();
  auto& dev = *m_LumivaneDevice;
  if (!dev.DSP_Stopped.load() && dev.m_HidTouch && dev.m_HidTouch->isDeviceAttached()) {
    if (dev.ControllerType() == "S") {
      dev.ControllerStopDebugInterface_RQ();
    } else {
      dev.ControllerStopDebugInterface();
    }
  }
  if (dev.m_HidCustom) {
    dev.m_HidCustom->AbordThread();
    dev.m_HidCustom->detachUsbDevice();
  }
  dev.closeRandomAccessParameters();
}

}  // namespace LumivaneGUI
