/*
 * Runs the station's main window: it builds the controls, opens and closes the connection to the
 * controller, starts runs, captures golden files and keeps the setup buttons behind a password
 * cover. Clicks pass through runGuarded to handlers that hand the work to connection_, runControl_
 * or m_TestProgram, and small methods such as setConsole and updateModelStatus put the outcome on
 * the screen. g_ProcessGoing marks work in progress: while it is set, a close is put off and a
 * connection notice does not enable Start or Golden. When a run ends, runEnded replays the
 * connection's state and then carries out a close that was put off.
 */
#include "ui/widgets/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QFrame>
#include <QThread>

#include "device/controller/lumivane_device.h"
#include "engine_core/console_trace.h"
#include "platform/clock.h"
#include "platform/ui_services.h"
#include "ui/core/device_parameters.h"
#include "ui/core/identity_texts.h"
#include "ui/core/process_flags.h"
#include "ui/core/run_engine_bridge.h"
#include "ui/core/station_messages.h"
#include "ui/widgets/caption_fit.h"
#include "ui/widgets/full_screen_window.h"
#include "ui/widgets/guarded_slot.h"
#include "ui/widgets/password_entry.h"
#include "ui/widgets/password_form.h"
#include "ui/widgets/program_editor_window.h"
#include "ui/widgets/qt_text.h"

namespace LumivaneGUI {

namespace {

// Said when a close is asked for during a run, and kept under the run's lines.
constexpr std::string_view kClosesOnceTheRunHasEnded = "The station closes once the run has ended.";

// The console shows its latest lines: the current step, or the failing item and
// its code, not the first lines of the run.
void followLastLine(QTextEdit& console) {
  console.moveCursor(QTextCursor::End);
  QScrollBar* bar = console.verticalScrollBar();
  bar->setValue(bar->maximum());
}

// The pass, fail and run pictures are made hidden at the same place, so no more than one may be
// visible at a time; showPicture sees to that.
QLabel* makePicture(QWidget* parent, const char* word, const char* colour) {
  auto* picture = new QLabel(QString::fromLatin1(word), parent);
  picture->setAlignment(Qt::AlignCenter);
  picture->setStyleSheet(QStringLiteral("color: %1; border: 8px solid %1; border-radius: 48px;"
                                        " font: bold 22px;")
                             .arg(QString::fromLatin1(colour)));
  picture->setGeometry(20, 236, 112, 112);
  picture->hide();
  return picture;
}

QLineEdit* makeBox(QWidget* parent, int x, int y, int w, const char* tip) {
  auto* box = new QLineEdit(parent);
  box->setReadOnly(true);
  box->setGeometry(x, y, w, 24);
  if (tip != nullptr) box->setToolTip(QString::fromLatin1(tip));
  return box;
}

void makeLabel(QWidget* parent, const char* text, int x, int y, int w) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setGeometry(x, y, w, 24);
}

}  // namespace

MainForm::MainForm(CommandArguments arguments, std::filesystem::path programFolder,
                   QWidget* parent)
    : QWidget(parent), arguments_(std::move(arguments)), programFolder_(std::move(programFolder)) {
  buildControls();
  setWindowTitle(q(kStationTitle));
}

void MainForm::buildControls() {
  // The children are placed by fixed coordinates, so the window cannot be resized. Full-width rows
  // are 516 wide with a margin of 12 on both sides, which gives 540.
  setFixedSize(540, 600);
  setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

  button_Golden = new QPushButton(tr("Make Open/Short and Noise Test Golden File"), this);
  button_Golden->setToolTip(tr("Make the golden sample file"));
  button_Config = new QPushButton(tr("Configuration"), this);
  button_Config->setToolTip(tr("Configuration of the test items"));
  button1 = new QPushButton(tr("Change Password"), this);
  button1->setToolTip(tr("Change default password"));
  // The golden button's caption is the longest: the row is shared by the captions.
  shareRowByCaptions({button_Golden, button_Config, button1}, QRect(12, 12, 516, 32), 8);
  button_Advance = new QPushButton(tr("Advance Function"), this);
  // The cover takes the same rectangle as the row of three buttons, so raising it hides them
  // completely.
  button_Advance->setGeometry(12, 12, 516, 32);

  checkBox_Continue = new QCheckBox(tr("Test fail will continue"), this);
  checkBox_Continue->setToolTip(tr("Choose, if test fail will continue"));
  checkBox_Continue->setGeometry(12, 52, 300, 24);

  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  separator->setGeometry(12, 80, 516, 4);

  makeLabel(this, "MCU : ", 12, 92, 44);
  textBox_ICSerialNumber = makeBox(this, 56, 92, 110, nullptr);
  makeLabel(this, "XMLS_ID1 :", 176, 92, 72);
  textBox_XmlID1 = makeBox(this, 248, 92, 100, nullptr);
  makeLabel(this, "XMLS_ID2 :", 356, 92, 72);
  textBox_XmlID2 = makeBox(this, 428, 92, 100, nullptr);

  textBox_Model = makeBox(this, 12, 124, 220, "Information of the touch device");
  makeLabel(this, "SN :", 240, 124, 30);
  textBox_SN = makeBox(this, 270, 124, 100, "Serial Number of the touch device");
  makeLabel(this, "HW :", 378, 124, 34);
  textBox_HWID = makeBox(this, 412, 124, 116, "Hardware ID of the touch device");

  StartAlgo = new QPushButton(tr("OPEN"), this);
  StartAlgo->setToolTip(tr("Connect or disconnect the touch device"));
  StartAlgo->setGeometry(12, 160, 516, 40);

  pictureBox_pass = makePicture(this, "PASS", "green");
  pictureBox_fail = makePicture(this, "FAIL", "red");
  pictureBox_run = makePicture(this, "RUN..", "blue");

  button_Start = new QPushButton(tr("START"), this);
  button_Start->setToolTip(tr("Start to test"));
  button_Start->setGeometry(150, 216, 378, 150);
  button_Start->setStyleSheet(QStringLiteral("font: bold 28px;"));

  richTextBox_Console = new QTextEdit(this);
  richTextBox_Console->setReadOnly(true);
  richTextBox_Console->setGeometry(12, 378, 516, 150);
  progressBar_Main = new QProgressBar(this);
  progressBar_Main->setGeometry(12, 534, 516, 18);
  progressBar_Main->setValue(0);
  auto* separator2 = new QFrame(this);
  separator2->setFrameShape(QFrame::HLine);
  separator2->setGeometry(12, 558, 516, 4);
  textBox_Status = makeBox(this, 12, 566, 516, nullptr);
  panel1 = new QWidget(this);
  panel1->hide();

  // Connects a button to a member function through runGuarded, so an exception thrown by a handler
  // does not escape into Qt's event dispatch.
  const auto onClick = [this](QPushButton* button, void (MainForm::*handler)()) {
    connect(button, &QPushButton::clicked, this, [this, handler] { runGuarded([&] { (this->*handler)(); }); });
  };
  onClick(button_Start, &MainForm::button_Start_Click);
  onClick(button_Golden, &MainForm::button_Golden_Click);
  onClick(button_Advance, &MainForm::button_Advance_Click);
  onClick(button1, &MainForm::button1_Click);
  onClick(button_Config, &MainForm::button_Config_Click);
  onClick(StartAlgo, &MainForm::StartAlgo_Click);

  // Kept as a replaceable callable, so the cover's handler does not depend on this form. A form
  // that returns no text gives nullopt, which stays distinct from an empty text that was entered.
  askPassword = [this]() -> std::optional<std::string> {
    PasswordForm form(this);
    form.setTitle(tr("Enter PASSWORD ..."), 8);
    form.exec();
    const auto typed = form.getPasswordText();
    if (!typed) return std::nullopt;
    return typed->toStdString();
  };
}

// ---- small window operations --------------------------------------------------------

void MainForm::processEvents() { QCoreApplication::processEvents(); }

void MainForm::bringToFront() {
  // A hidden window is not raised, but pending events are processed either way, so queued repaints
  // still take place.
  if (isVisible()) {
    raise();
    activateWindow();
  }
  processEvents();
}

// Takes 0 for pass, 1 for fail and 9 for running. Any other number, such as the 99 that
// clearResult passes, leaves no picture and empties the console and the progress bar. For the
// three results the console and the progress stay as they are.
void MainForm::refreshWindow(int n) {
  showPicture(ResultPicture::None);
  if (n == 0) showPicture(ResultPicture::Pass);
  else if (n == 1) showPicture(ResultPicture::Fail);
  else if (n == 9) showPicture(ResultPicture::Run);
  else {
    richTextBox_Console->clear();
    progressBar_Main->setValue(0);
  }
  bringToFront();
}

void MainForm::clearResult() { refreshWindow(99); }

void MainForm::showAdvance(bool visible) {
  // The cover's state has its own flag because a child's isVisible is false whenever the window
  // itself is hidden, even with the cover up.
  coverUp_ = visible;
  button_Advance->move(button_Golden->x(), button_Advance->y());
  button_Advance->setVisible(visible);
  if (visible) button_Advance->raise();
  // Under the cover the three buttons it guards take neither the keyboard focus nor
  // a click, so that neither Space nor Tab reaches them; their handlers check the
  // cover as well.
  for (QPushButton* guarded : {button_Golden, button_Config, button1}) {
    // A guarded button that held the focus hands it to the cover, so that the next key press goes
    // there.
    const bool focused = guarded->hasFocus();
    guarded->setFocusPolicy(visible ? Qt::NoFocus : Qt::StrongFocus);
    guarded->setAttribute(Qt::WA_TransparentForMouseEvents, visible);
    if (visible && focused) button_Advance->setFocus();
  }
}

bool MainForm::coverShown() const { return coverUp_; }

void MainForm::showCover() { showAdvance(true); }

void MainForm::showPicture(ResultPicture picture) {
  picture_ = picture;
  pictureBox_pass->setVisible(picture == ResultPicture::Pass);
  pictureBox_fail->setVisible(picture == ResultPicture::Fail);
  pictureBox_run->setVisible(picture == ResultPicture::Run);
}

void MainForm::setConsole(std::string_view text) {
  // replayAfterRun sets this flag while the tracker reports; otherwise new text replaces the whole
  // console.
  if (keepRunConsole_) {
    // The run's lines and verdict stay for the operator; what the connection
    // says now follows them.
    richTextBox_Console->moveCursor(QTextCursor::End);
    richTextBox_Console->insertPlainText(q(text));
    followLastLine(*richTextBox_Console);
  } else {
    showConsole(q(text));
  }
  // Painted at once, because this thread may go on working for a while before it returns to the
  // event loop.
  richTextBox_Console->repaint();
}

void MainForm::showConsole(const QString& text) {
  QString shown = text;
  // While a close is pending, the note is added again at each replacement, or the run's next text
  // would wipe it out. "Step 3" becomes "Step 3", a line break and the note; an empty text becomes
  // the note alone.
  if (closeAfterRun_) {
    if (!shown.isEmpty() && !shown.endsWith(QLatin1Char('\n'))) shown += QLatin1Char('\n');
    shown += q(kClosesOnceTheRunHasEnded);
  }
  richTextBox_Console->setPlainText(shown);
  followLastLine(*richTextBox_Console);
}

void MainForm::setOpenCloseText(std::string_view text) { StartAlgo->setText(q(text)); }

void MainForm::setStatus(std::string_view text) {
  textBox_Status->setText(q(statusLineText(text, simulated_)));
}

void MainForm::updateModelStatus(int n) {
  auto& dev = *m_LumivaneDevice;
  // States 0 to 2 mean there is no device to show: the identity boxes are emptied and both Start
  // and Golden are disabled. State 3 fills in the connected device, and other numbers change
  // nothing.
  if (n >= 0 && n <= 2) {
    for (QLineEdit* box : {textBox_Model, textBox_SN, textBox_HWID, textBox_XmlID1,
                           textBox_XmlID2, textBox_ICSerialNumber}) {
      box->clear();
    }
    setStatus(modelStatusText(n));
    button_Start->setEnabled(false);
    button_Golden->setEnabled(false);
    repaint();
    return;
  }
  if (n != 3) return;
  textBox_Model->setText(q(modelText(dev.fwIdString(), dev.revisionId(), dev.build_no())));
  setStatus(connectedStatusText(dev.m_Parameters.getMyUsbVid(), dev.m_Parameters.getMyUsbPid()));
  // During a run or a golden capture the buttons stay as that work set them. Outside one, Start
  // also depends on the device's own lock, while Golden does not.
  if (!g_ProcessGoing.load()) {
    button_Start->setEnabled(!dev.Status_Execution_Button_Lock());
    button_Golden->setEnabled(true);
  }
}

void MainForm::showIdentity(const IdentityValues& values) {
  textBox_SN->setText(q(values.serialNumber));
  textBox_HWID->setText(q(values.hardwareId));
  textBox_ICSerialNumber->setText(q(values.mcu));
  textBox_XmlID1->setText(q(values.xmlsId1));
  textBox_XmlID2->setText(q(values.xmlsId2));
}

void MainForm::setEnabled(Control control, bool enabled) {
  switch (control) {
    case Control::OpenClose: StartAlgo->setEnabled(enabled); break;
    case Control::Start: button_Start->setEnabled(enabled); break;
    case Control::Golden: button_Golden->setEnabled(enabled); break;
    case Control::Config: button_Config->setEnabled(enabled); break;
    case Control::ChangePassword: button1->setEnabled(enabled); break;
    case Control::Continue: checkBox_Continue->setEnabled(enabled); break;
  }
}

bool MainForm::continueTicked() { return checkBox_Continue->isChecked(); }

// ---- the controller --------------------------------------------------------------------

bool MainForm::touchAttached() {
  // A missing touch interface counts as not attached.
  return m_LumivaneDevice->m_HidTouch && m_LumivaneDevice->m_HidTouch->isDeviceAttached();
}

void MainForm::decodeRawInput() {
  // Touch reports reach the touch interface through its own reader on this
  // host, gated on the same reboot state (registerRawInput); no raw-input
  // message is left to hand over here.
}

void MainForm::registerRawInput() {
  if (!m_LumivaneDevice || !m_LumivaneDevice->m_HidTouch) return;
  // The gate below captures a plain pointer, so the device has to outlive every call of it.
  const lv_device::LumivaneDevice* device = m_LumivaneDevice.get();
  // Touches are decoded only outside a reboot: after a connection (state 22)
  // they wait until START, the golden capture, OPEN/CLOSE or a run sets 0.
  m_LumivaneDevice->m_HidTouch->RegisterIF0(
      [device] { return device->RebootDevice() == lv_device::reboot::kIdle; });
}

bool MainForm::CheckDeviceConnect() {
  const bool ok = connection_->CheckDeviceConnect();
  // The names are taken over after a successful connection; a failed attempt leaves the remembered
  // ones alone.
  if (ok) rememberInterfaceNames();
  return ok;
}

void MainForm::DeviceDisconnect() { connection_->DeviceDisconnect(); }

void MainForm::function_GetXMLID() { connection_->function_GetXMLID(); }

std::uint32_t MainForm::searchVid() { return m_LumivaneDevice->m_Parameters.getMyUsbVid(); }
std::uint32_t MainForm::searchPid() { return m_LumivaneDevice->m_Parameters.getMyUsbPid(); }

void MainForm::pauseMs(std::int32_t ms) { platform::clock().sleepMs(ms); }

void MainForm::wakeUp() {
  if (m_LumivaneDevice->m_HidTouch) m_LumivaneDevice->m_HidTouch->WakeUp_Device();
}

std::int32_t MainForm::checkHashCode() { return m_LumivaneDevice->Vnd_Check_HashCode(); }

// ---- runs ------------------------------------------------------------------------------

bool MainForm::cleanLogBeforeTest() { return testprogram::TestProgram::m_CleanLogBeforeTest.load(); }

// The namespace must be written out: inside the class the bare name finds this member function and
// hides the free one. The same holds in prepareRun.
void MainForm::cleanLog() { LumivaneGUI::cleanLog(*m_TestProgram); }

void MainForm::prepareRun() {
  RunViews views{m_FullScreen, ScreenWidth, ScreenHeight, progressModel_, consoleModel_};
  LumivaneGUI::prepareRun(*m_TestProgram, views);
}

void MainForm::threadRun() {
  // The run engine's Execute keeps this thread's events flowing while it waits.
  executeRun(*m_TestProgram, p_RunBatchFile.load(), p_RunBatch_NoStop.load());
  QThread::yieldCurrentThread();
  processEvents();
}

testprogram::tPState MainForm::programState() { return m_TestProgram->getState(); }

void MainForm::runEnded() {
  // The replay comes before the pending close, so the connection's state is brought up to date
  // while the window is still open.
  replayAfterRun();
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    // The close is queued, so shutdown starts from the event loop and not from within the code
    // that is ending the run. The flag is cleared beforehand, as the request has now been taken
    // up.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
  }
}

void MainForm::button_Start_Click() { (void)runControl_->start(); }

void MainForm::button_Golden_Click() {
  // The cover is checked here too, since the handler can be reached by other ways than a mouse
  // click.
  if (coverShown()) return;
  auto& dev = *m_LumivaneDevice;
  dev.set_RebootDevice(lv_device::reboot::kIdle);
  // Set before the long work starts, so that a close request arriving meanwhile is put off by
  // closeEvent instead of shutting the station down under the capture.
  g_ProcessGoing.store(true);
  for (Control c : {Control::OpenClose, Control::Start, Control::Golden, Control::Config,
                    Control::ChangePassword, Control::Continue}) {
    setEnabled(c, false);
  }
  richTextBox_Console->clear();
  progressBar_Main->setValue(0);
  showPicture(ResultPicture::Run);
  wakeUp();
  // Any result but 1 is reported as an unknown device, and no golden file is written.
  if (dev.Vnd_Check_HashCode() != 1) {
    setConsole(kUnknownDeviceText);
    showPicture(ResultPicture::Fail);
  } else {
    // The program is reset before the capture, and its console is read afterwards so that the
    // capture's own lines are shown.
    m_TestProgram->Reset();
    const bool written = m_TestProgram->SaveGoldenFile(programFolder_);
    setConsole(m_TestProgram->getConsole());
    showPicture(written ? ResultPicture::Pass : ResultPicture::Fail);
  }
  for (Control c : {Control::OpenClose, Control::Start, Control::Golden, Control::Config,
                    Control::ChangePassword, Control::Continue}) {
    setEnabled(c, true);
  }
  // Cleared before the replay below, because updateModelStatus leaves Start and Golden alone while
  // the flag is set.
  g_ProcessGoing.store(false);
  bringToFront();
  replayAfterRun();
}

void MainForm::warnAfterRun(std::string_view text) {
  testprogram::ConsoleShow(text);
  // setConsole replaces the text, so the program's own console is put in front of the warning to
  // keep the run's lines in view.
  setConsole(m_TestProgram->getConsole() + std::string(text) + "\n");
}

void MainForm::replayAfterRun() {
  // The flag is raised for the length of the tracker's call, which makes setConsole append to the
  // run's lines instead of replacing them.
  keepRunConsole_ = true;
  tracker_->runEnded();
  keepRunConsole_ = false;
}

void MainForm::button_Advance_Click() {
  // Without a callable to ask with, the password counts as not given. The cover comes down when
  // passwordOpensCover accepts what was typed against the device's password.
  if (passwordOpensCover(askPassword ? askPassword() : std::nullopt,
                         m_LumivaneDevice->DefinedPSW())) {
    showAdvance(false);
  }
}

void MainForm::button1_Click() {
  if (coverShown()) return;
  refreshWindow(99);
  const auto old = m_LumivaneDevice->DefinedPSW();
  PasswordEntry dialog(this);
  // The length is passed explicitly, so the text takes in the whole array and does not end at a
  // zero byte.
  dialog.setOldPassword(QString::fromLatin1(reinterpret_cast<const char*>(old.data()),
                                            static_cast<qsizetype>(old.size())));
  if (dialog.exec() == QDialog::Accepted && !dialog.getPasswordText().isEmpty()) {
    const QByteArray text = dialog.getPasswordText().toLatin1();
    // The password is a fixed field of 8 bytes. "abc" is stored as its three letters followed by
    // five zeros, and of a text of ten characters the first eight are kept.
    std::array<std::uint8_t, 8> psw{};
    for (std::size_t i = 0; i < psw.size() && i < static_cast<std::size_t>(text.size()); ++i) {
      psw[i] = static_cast<std::uint8_t>(text[static_cast<qsizetype>(i)]);
    }
    m_LumivaneDevice->set_DefinedPSW(psw);
    platform::ui().message("Change Password Successfully !!", "PASS");
    // The cover goes back up, so the guarded buttons need the new password from here on.
    showAdvance(true);
  } else {
    // Reached when the dialog was not accepted, and also when it was accepted with an empty text;
    // the stored password is unchanged in both cases.
    platform::ui().message("Warning: Fail change password !!", kErrorCaption);
  }
}

Stavlo_Params* MainForm::editorWindow() const { return Stavlo_Params_wnd.data(); }

void MainForm::button_Config_Click() {
  if (coverShown()) return;
  refreshWindow(99);
  // The editor stays closed until the default password has been replaced.
  if (stationPasswordIsDefault(m_LumivaneDevice->DefinedPSW())) {
    platform::ui().message(kChangePasswordFirst, kErrorCaption);
    return;
  }
  // Start's state has to be saved before the loop disables the button; read afterwards, it would
  // always be false.
  g_BackupStartBtn.store(button_Start->isEnabled());
  for (Control c : {Control::OpenClose, Control::Start, Control::Config, Control::Golden,
                    Control::ChangePassword, Control::Continue}) {
    setEnabled(c, false);
  }
  if (!Stavlo_Params_wnd) {
    // A closed editor is gone: the next press makes a new one, which asks for the
    // password again. The main window owns it, so no editor is left behind when
    // the station ends.
    Stavlo_Params_wnd = new Stavlo_Params(*m_LumivaneDevice, nullptr, this);
    Stavlo_Params_wnd->setAttribute(Qt::WA_DeleteOnClose);
  }
  // The program's path is handed over on each opening, to an editor that is still there as well as
  // to a new one.
  Stavlo_Params_wnd->Preset(p_FilePath_);
  // This puts the editor's top-left corner at the screen's centre, not its middle.
  if (const QScreen* screen = this->screen()) Stavlo_Params_wnd->move(screen->geometry().center());
  Stavlo_Params_wnd->show();
}

void MainForm::StartAlgo_Click() {
  m_LumivaneDevice->set_RebootDevice(lv_device::reboot::kIdle);
  StartAlgo->setEnabled(false);
  refreshWindow(99);
  // One button serves both directions: a stopped device is connected, a running one disconnected.
  // It is disabled meanwhile, so a second press cannot start the opposite action halfway through.
  if (m_LumivaneDevice->DSP_Stopped.load()) {
    CheckDeviceConnect();
  } else {
    DeviceDisconnect();
  }
  StartAlgo->setEnabled(true);
}

void MainForm::closeEvent(QCloseEvent* event) {
  if (g_ProcessGoing.load()) {
    // The run still uses the controller and the program: the window closes
    // once it has ended, and says so now.
    if (!closeAfterRun_) {
      // Set before the console is rewritten, because showConsole adds the closing note when it
      // finds this flag. Further close requests during the same run find it set and leave the
      // console alone.
      closeAfterRun_ = true;
      showConsole(richTextBox_Console->toPlainText());
    }
    event->ignore();
    return;
  }
  shutdown();
  event->accept();
}

void MainForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Qt sends this event both when the window gains activation and when it loses it; the second
  // test keeps the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) MainForm_Activated();
}

}  // namespace LumivaneGUI
