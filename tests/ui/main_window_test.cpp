// The main window offscreen on the simulated controller and the virtual clock.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QPointer>
#include <QProgressBar>
#include <QLabel>
#include <QTest>
#include <QTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "engine_core/test_item.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/virtual_clock.h"
#include "sim/controller.h"
#include "sim/host.h"
#include "sim/touch_script.h"
#include "support/editor_station.h"
#include "support/file_text.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "tests/ui/dialog_test_application.h"
#include "ui/core/process_flags.h"
#include "ui/core/program_file_scrambling.h"
#include "support/simulated_station.h"
#include "ui/widgets/blocking_call.h"
#include "ui/widgets/main_window.h"
#include "ui/widgets/password_entry.h"
#include "ui/widgets/please_wait.h"
#include "ui/widgets/program_editor_window.h"
#include "ui/widgets/qt_ui_services.h"

namespace LumivaneGUI {
namespace {

namespace fs = std::filesystem;
using testprogram::testitem::t_TState;

// An item whose outcome the test sets; `body` runs on the run thread first.
class ScriptedItem : public testprogram::testitem::TestItem {
 public:
  ScriptedItem(t_TState outcome, std::function<void()> body = {})
      : TestItem(0, 0, "Scripted"), outcome_(outcome), body_(std::move(body)) {
    SetNames("ScriptedItem", "Scripted", "ScriptedItem\t: ");
  }
  void Execute() override {
    if (body_) body_();
    m_TestState = outcome_;
    m_Result = outcome_ == t_TState::Pass ? testprogram::testitem::kResultPass : 999;
  }

 private:
  t_TState outcome_;
  std::function<void()> body_;
};

std::string itemXml(const std::string& type, const std::string& name, int subType,
                    const std::string& value) {
  return "  <TestItem>\r\n    <TestType>" + type + "</TestType>\r\n    <TestName>" + name +
         "</TestName>\r\n    <EnableConsole>True</EnableConsole>\r\n"
         "    <EnableLog>True</EnableLog>\r\n    <SubType>" + std::to_string(subType) +
         "</SubType>\r\n    <LowLimit>0</LowLimit>\r\n    <HighLimit>0</HighLimit>\r\n"
         "    <StrValue>" + value + "</StrValue>\r\n  </TestItem>\r\n";
}

// Two items the loader knows: an ADC level and the global reference image.
std::string twoItemProgram(const std::string& name) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TestProgram name=\"" + name + "\">\r\n" +
         itemXml("NoiseTest", "ADC Level - Min", 0, "0;0;0") +
         itemXml("TouchPanel", "Use Global Reference Image", 11, "") + "</TestProgram>\r\n";
}

// Counts the Show events of one widget, or of every wait window.
class ShowCounter : public QObject {
 public:
  int shows = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) ++shows;
    return false;
  }
};

// A station folder with the demo keys and configuration and the simulated type S
// controller plugged in; the window is made by each test.
struct StationWindow : ::testing::Test {
  void SetUp() override {
    lv_test::dialogTestApplication();
    const fs::path source = LV_SOURCE_DIR;
    fs::copy_file(source / "data/keys.ini", dir / "keys.ini");
    fs::permissions(dir / "keys.ini", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(dir / "conf");
    fs::copy_file(source / "data/conf/Config-321921400", dir / "conf/Config-321921400");
    dir.write("config.ini", "[Connection]\r\nMakerVID1=29BD\r\n[Test]\r\nDPT=False\r\n");
    platform::setProgramFolderForTesting(dir.path());
    keys = std::make_unique<platform::Keys>(platform::Keys::fromFile(dir / "keys.ini"));
    scopedKeys = std::make_unique<platform::ScopedKeys>(*keys);
    station = *makeSimulatedStation("S");
    scopedHost = std::make_unique<hid::ScopedHost>(*station.host);
  }
  void TearDown() override {
    window.reset();
    platform::setProgramFolderForTesting(std::nullopt);
  }
  void makeWindow(CommandArguments arguments = {}) {
    window = std::make_unique<MainForm>(std::move(arguments), dir.path());
    ui.setPumpHook([this] { window->handleMessage({}); });
  }
  // Writes the program X = `name` as X.encp under the demo keys.
  void writeProgram(const std::string& name, const std::string& xml, const std::string& password) {
    ASSERT_TRUE(testsupport::writeProgramFile(dir / name, xml, password));
  }
  void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // The production program and its files as the station's working program, under
  // the demo settings with `testSetting` added to their [Test] section.
  void installProductionProgram(const std::string& testSetting = {}) {
    const fs::path programs = fs::path(LV_SOURCE_DIR) / "data/programs";
    std::string settings = testsupport::readText(programs / "demo_config.ini");
    const auto test = settings.find("[Test]\n");
    ASSERT_NE(test, std::string::npos);
    settings.insert(test + 7, testSetting);
    dir.write("config.ini", settings);
    fs::copy_file(programs / "production.lvcf.encp", dir / "stavlo_config.lvcf.encp");
    for (const char* own : {"production_fw.bin", "production_fw.bin.sig", "production_panel.xmls"})
      fs::copy_file(programs / own, dir / own);
  }
  std::string stationPassword() {
    const auto psw = window->device().DefinedPSW();
    return std::string(psw.begin(), psw.end());
  }

  platform::VirtualClock clock;
  platform::ScopedClock scopedClock{clock};
  QtUiServices ui{false};
  platform::ScopedUi scopedUi{ui};
  TempDir dir;
  std::unique_ptr<platform::Keys> keys;
  std::unique_ptr<platform::ScopedKeys> scopedKeys;
  SimulatedStation station;
  std::unique_ptr<hid::ScopedHost> scopedHost;
  std::unique_ptr<MainForm> window;
};

// The window started interactively and shown.
struct Window : StationWindow {
  void SetUp() override {
    StationWindow::SetUp();
    makeWindow();
    ASSERT_FALSE(window->startUp().has_value());
    window->show();
  }
  void addItem(t_TState outcome, std::function<void()> body = {}) {
    window->program().addBeforeTestItem(-1, std::make_shared<ScriptedItem>(outcome, body));
  }
};

TEST_F(Window, ConnectsAtStartUpAndShowsTheIdentity) {
  EXPECT_EQ(window->StartAlgo->text(), "CLOSE");
  EXPECT_TRUE(window->button_Start->isEnabled());
  // On the simulated controller the status line says so in front of every text.
  EXPECT_EQ(window->textBox_Status->text(),
            "[Simulated controller] DUT (VID=0x29BD, PID=0x4101) is connected !");
  EXPECT_TRUE(window->textBox_Model->text().startsWith("F/W ID : S1.3.30"));
  EXPECT_EQ(window->windowTitle(), "RQX441X(S) STAVLO - V1.0.8.3 (WIN 7)");
}

TEST_F(Window, StartShowsPassOnlyForAPassedRun) {
  addItem(t_TState::Pass);
  window->button_Start_Click();
  EXPECT_EQ(window->program().getState(), testprogram::tPState::Passed);
  EXPECT_EQ(window->picture(), ResultPicture::Pass);
  EXPECT_TRUE(window->coverShown());

  addItem(t_TState::Fail);
  window->button_Start_Click();
  EXPECT_EQ(window->program().getState(), testprogram::tPState::Failed);
  EXPECT_EQ(window->picture(), ResultPicture::Fail);
}

TEST_F(Window, TouchesReachTheTouchInterfaceOnlyOutsideAReboot) {
  auto& dev = window->device();
  ASSERT_TRUE(dev.m_HidTouch->isRegistered());
  std::mutex m;
  std::condition_variable cv;
  int reports = 0;
  const int token = dev.m_HidTouch->add_EventNewData([&](UsbHid::usbHidCommunication&) {
    {
      std::lock_guard lock(m);
      ++reports;
    }
    cv.notify_all();
  });
  const sim::ScriptedContact contact{3, 1000, 2000, true};
  // Waits on the virtual clock in short slices, each giving the reader a
  // moment of real time, until `n` reports arrived or two seconds passed.
  const auto seen = [&](int n) {
    const auto end = clock.now() + std::chrono::seconds(2);
    std::unique_lock lock(m);
    while (reports < n && clock.now() < end) {
      clock.waitFor(lock, cv, std::chrono::milliseconds(5), [&] { return reports >= n; });
    }
    return reports;
  };

  dev.set_RebootDevice(lv_device::reboot::kDeviceBack);
  station.controller->pushInput(0, sim::encodeTouch62({&contact, 1}));
  EXPECT_EQ(seen(1), 0);

  dev.set_RebootDevice(lv_device::reboot::kIdle);
  station.controller->pushInput(0, sim::encodeTouch62({&contact, 1}));
  EXPECT_EQ(seen(1), 1);
  dev.m_HidTouch->remove_EventNewData(token);
}

TEST_F(Window, ReplugLockHoldsUntilTheControllerIsRemovedAndReconnected) {
  addItem(t_TState::Pass);
  window->device().set_Status_Execution_Button_Lock(true);
  window->button_Start_Click();
  EXPECT_FALSE(window->button_Start->isEnabled());

  station.controller->unplug();
  settle();
  EXPECT_FALSE(window->device().Status_Execution_Button_Lock());
  EXPECT_EQ(window->StartAlgo->text(), "OPEN");
  EXPECT_EQ(window->textBox_Status->text(), "[Simulated controller] Unload device !");
  EXPECT_FALSE(window->button_Start->isEnabled());

  station.controller->plug();
  settle();
  EXPECT_EQ(window->StartAlgo->text(), "CLOSE");
  EXPECT_TRUE(window->button_Start->isEnabled());
  EXPECT_EQ(window->device().RebootDevice(), lv_device::reboot::kDeviceBack);
}

// A keyboard or a scanner plugged and pulled after the run says nothing of
// the panel: the verdict and the console stay for the operator to read. Only
// the controller's own removal clears them.
TEST_F(Window, AnotherDevicesRemovalAfterARunKeepsTheVerdictAndConsole) {
  addItem(t_TState::Pass);
  window->button_Start_Click();
  settle();
  ASSERT_EQ(window->picture(), ResultPicture::Pass);
  sim::Profile keyboardIds;
  keyboardIds.vendorId = 0x046D;
  keyboardIds.productId = 0xC52B;
  auto keyboard = std::make_shared<sim::Controller>(keyboardIds);
  std::static_pointer_cast<sim::Host>(station.host)->addController(keyboard);
  settle();
  keyboard->unplug();
  settle();
  EXPECT_EQ(window->picture(), ResultPicture::Pass);
  EXPECT_TRUE(window->pictureBox_pass->isVisible());
  EXPECT_TRUE(window->richTextBox_Console->toPlainText().contains(QStringLiteral(">> PASS <<")))
      << window->richTextBox_Console->toPlainText().toStdString();
  EXPECT_EQ(window->StartAlgo->text(), "CLOSE");

  station.controller->unplug();
  settle();
  EXPECT_EQ(window->picture(), ResultPicture::None);
  EXPECT_EQ(window->richTextBox_Console->toPlainText(), "");
}

TEST_F(Window, UnpluggedDuringARunTheVerdictAndConsoleStay) {
  auto controller = station.controller;
  addItem(t_TState::Fail, [controller] { controller->unplug(); });
  window->button_Start_Click();
  settle();
  EXPECT_EQ(window->picture(), ResultPicture::Fail);
  EXPECT_TRUE(window->pictureBox_fail->isVisible());
  EXPECT_TRUE(window->richTextBox_Console->toPlainText().contains(QStringLiteral(">> FAIL <<")))
      << window->richTextBox_Console->toPlainText().toStdString();
  // The held-back removal has released the controller.
  EXPECT_EQ(window->StartAlgo->text(), "OPEN");
  EXPECT_EQ(window->textBox_Status->text(), "[Simulated controller] Unload device !");
}

TEST_F(Window, UnpluggedAndReplugedDuringARunTheConsoleStaysWhenItIsTakenBack) {
  auto controller = station.controller;
  addItem(t_TState::Fail, [controller] {
    controller->unplug();
    controller->plug();
  });
  window->button_Start_Click();
  settle();
  EXPECT_EQ(window->picture(), ResultPicture::Fail);
  // The held-back notices have released the controller and taken it back...
  EXPECT_EQ(window->StartAlgo->text(), "CLOSE");
  // ... below the run's lines and verdict, which stay until the next START.
  const QString console = window->richTextBox_Console->toPlainText();
  EXPECT_TRUE(console.contains(QStringLiteral(">> FAIL <<"))) << console.toStdString();
  EXPECT_TRUE(console.contains(QStringLiteral("ScriptedItem, Scripted, FAIL"))) << console.toStdString();
}

// The Obx tool restarts the controller while the window has released it; the
// window takes it back at the tool's second request. That restart is answered
// then: nothing of it is replayed after the run, so the controller stays
// connected and the Obx lock stays set until the panel is re-plugged.
TEST_F(Window, TheObxToolsRestartIsAnsweredByTheReconnectAfterIt) {
  fs::copy_file(LV_RQX_STANDIN, dir / "RQX_LV");
  dir.write("image.obx", "obx image");
  struct UseRqxLv {
    UseRqxLv() { testprogram::TestProgram::m_UseRqxLv = true; }
    ~UseRqxLv() { testprogram::TestProgram::m_UseRqxLv = false; }
  } useRqxLv;
  window->program().m_RqxLvName = "RQX_LV";
  window->program().m_ObxFileName = "image.obx";
  auto controller = station.controller;
  int requests = 0;
  // After the window's own answer to the first request (the release): the tool's restart.
  window->program().add_EventClickConDisconButton([&](testprogram::TestProgram&) {
    if (++requests != 1) return;
    controller->unplug();
    controller->plug();
  });
  addItem(t_TState::Pass);
  window->button_Start_Click();
  settle();
  ASSERT_EQ(requests, 2);
  EXPECT_EQ(window->picture(), ResultPicture::Pass)
      << window->richTextBox_Console->toPlainText().toStdString();
  EXPECT_EQ(window->StartAlgo->text(), "CLOSE");
  EXPECT_TRUE(window->device().Status_Execution_Button_Lock());
  EXPECT_FALSE(window->button_Start->isEnabled());
  EXPECT_TRUE(window->richTextBox_Console->toPlainText().contains(QStringLiteral(">> PASS <<")));
  // The tool is handed the Obx file the run checked.
  EXPECT_EQ(testsupport::readText(dir / "standin-calls.txt"), "-v " + (dir / "image.obx").string() + "\n");
}

// A clock that hands everything to another; a test's clock changes what it needs.
class ForwardingClock : public platform::Clock {
 public:
  explicit ForwardingClock(platform::Clock& base) : base_(base) {}
  platform::TimePoint now() const override { return base_.now(); }
  void sleep(platform::Duration d) override { base_.sleep(d); }
  platform::LocalTime localTime() const override { return base_.localTime(); }
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, platform::TimePoint deadline,
                 const std::function<bool()>& ready) override {
    return base_.waitUntil(lock, cv, deadline, ready);
  }
  void callAt(platform::TimePoint at, std::function<void()> action) override { base_.callAt(at, std::move(action)); }
  std::uint64_t counterFrequency() const override { return base_.counterFrequency(); }

 protected:
  platform::Clock& base_;
};

// The window's identity read after a passed run fails (here: its first pause,
// the one of 20 ms on the window's thread once the run has passed). The run's
// verdict stands: one in the datalog, the same on the picture; the failed
// refresh is a warning.
class IdentityReadFails final : public ForwardingClock {
 public:
  IdentityReadFails(platform::Clock& base, std::thread::id uiThread,
                    std::function<bool()> runPassed)
      : ForwardingClock(base), uiThread_(uiThread), runPassed_(std::move(runPassed)) {}
  void sleep(platform::Duration d) override {
    if (std::this_thread::get_id() == uiThread_ && g_ProcessGoing.load() &&
        d == std::chrono::milliseconds(20) && runPassed_()) {
      throw std::runtime_error("controller gone");
    }
    base_.sleep(d);
  }

 private:
  std::thread::id uiThread_;
  std::function<bool()> runPassed_;
};

TEST_F(StationWindow, AFailedIdentityReadAfterAPassedRunIsAWarningAndThePassStands) {
  IdentityReadFails failing(clock, std::this_thread::get_id(), [this] {
    return window && window->program().getState() == testprogram::tPState::Passed;
  });
  platform::ScopedClock useFailing(failing);
  // The window's threads use this clock: the window goes first.
  makeWindow();
  const std::shared_ptr<void> windowGoesFirst(nullptr, [this](void*) { window.reset(); });
  ASSERT_FALSE(window->startUp().has_value());
  window->show();
  window->program().addBeforeTestItem(-1, std::make_shared<ScriptedItem>(t_TState::Pass));
  window->button_Start_Click();
  settle();
  EXPECT_EQ(window->picture(), ResultPicture::Pass);
  EXPECT_TRUE(window->pictureBox_pass->isVisible());
  const QString console = window->richTextBox_Console->toPlainText();
  EXPECT_TRUE(console.contains(QStringLiteral(">> PASS <<"))) << console.toStdString();
  EXPECT_TRUE(console.contains(
      QStringLiteral("Warning: MainForm::function_GetXMLID() failed after the run: controller gone")))
      << console.toStdString();
  EXPECT_FALSE(console.contains(QStringLiteral(">> FAIL <<"))) << console.toStdString();
  const std::string log = testsupport::readText(dir / "stavlo_testlog.txt");
  EXPECT_TRUE(log.ends_with("\r\n>> PASS <<\r\n")) << log;
  EXPECT_EQ(log.find(">> FAIL <<"), std::string::npos) << log;
}

TEST_F(Window, PasswordCoverRefusesAWrongPassword) {
  EXPECT_TRUE(window->button_Advance->isVisible());
  window->askPassword = [] { return std::optional<std::string>("Wrong123"); };
  window->button_Advance_Click();
  EXPECT_TRUE(window->button_Advance->isVisible());
  window->askPassword = [] { return std::optional<std::string>(); };
  window->button_Advance_Click();
  EXPECT_TRUE(window->button_Advance->isVisible());

  const auto psw = window->device().DefinedPSW();
  const std::string right(psw.begin(), psw.end());
  window->askPassword = [right] { return std::optional<std::string>(right); };
  window->button_Advance_Click();
  EXPECT_FALSE(window->button_Advance->isVisible());
}

TEST_F(Window, SoftResetDuringARunGoesThroughTheRebootStates) {
  std::vector<std::int32_t> seen;
  auto& device = window->device();
  auto controller = station.controller;
  const auto waitWhile = [&](std::int32_t state) {
    // The window answers on its own thread while the run engine pumps it; on the
    // virtual clock that takes real (if little) time.
    // A reset item polls until the window has ended its tracking (55) as well.
    const auto waiting = [&] {
      const auto now = device.RebootDevice();
      return now == state || now == lv_device::reboot::kTracking;
    };
    for (int i = 0; i < 3000 && waiting(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return device.RebootDevice();
  };
  addItem(t_TState::Pass, [&] {
    // What a reset item does: ask, see the controller leave, ask for the way back.
    device.set_RebootDevice(lv_device::reboot::kRequested);
    seen.push_back(device.RebootDevice());
    controller->unplug();
    seen.push_back(waitWhile(lv_device::reboot::kRequested));
    controller->plug();
    device.set_RebootDevice(lv_device::reboot::kWaiting);
    seen.push_back(device.RebootDevice());
    seen.push_back(waitWhile(lv_device::reboot::kWaiting));
  });
  window->button_Start_Click();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], 1);
  EXPECT_EQ(seen[1], 12);
  EXPECT_EQ(seen[2], 2);
  EXPECT_EQ(seen[3], 22);
  EXPECT_EQ(window->StartAlgo->text(), "CLOSE");
}

// A reboot answered by the item's monitor reset (the window takes the
// controller back at its request, as during the firmware and parameter-file
// waits): the notices held back of it are answered too. Replayed after the run
// they would release the live controller, take it back, and free START as if
// the panel had been re-plugged.
TEST_F(Window, ARebootAnsweredByTheMonitorResetLeavesNothingToReplay) {
  struct ReplugRule {
    ReplugRule() { testprogram::TestProgram::m_EnableButtonNeedRePlugin = true; }
    ~ReplugRule() { testprogram::TestProgram::m_EnableButtonNeedRePlugin = false; }
  } replugRule;
  auto& device = window->device();
  auto controller = station.controller;
  auto& program = window->program();
  const auto item = std::make_shared<ScriptedItem>(t_TState::Pass, [&] {
    device.set_RebootDevice(lv_device::reboot::kRequested);
    controller->unplug();
    // The window answers on its own thread while the run engine pumps it.
    for (int i = 0; i < 3000 && device.RebootDevice() != lv_device::reboot::kDeviceGone; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(device.RebootDevice(), lv_device::reboot::kDeviceGone);
    controller->plug();
    // A reboot wait's poll raises the monitor reset, which the window answers
    // on its own thread.
    callOnThreadOf(window.get(), [&] { window->CatchMonitorReset(); });
    ASSERT_EQ(device.RebootDevice(), lv_device::reboot::kDeviceBack);
  });
  program.addBeforeTestItem(-1, item);
  window->button_Start_Click();
  settle();
  ASSERT_EQ(window->picture(), ResultPicture::Pass) << window->richTextBox_Console->toPlainText().toStdString();
  EXPECT_TRUE(device.Status_Execution_Button_Lock());
  EXPECT_FALSE(window->button_Start->isEnabled());
  EXPECT_EQ(window->StartAlgo->text(), "CLOSE");
}

TEST_F(Window, UnderTheCoverTheGuardedButtonsTakeNoKeyNoFocusAndNoClick) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  int asked = 0;
  window->askPassword = [&asked]() -> std::optional<std::string> {
    ++asked;
    return std::nullopt;
  };
  const std::vector<QWidget*> guarded{window->button_Golden, window->button_Config, window->button1};
  const auto notGuarded = [&](QWidget* w) {
    return std::find(guarded.begin(), guarded.end(), w) == guarded.end();
  };
  const fs::path golden = dir / "stavlo_golden_limit.ini";

  // Space on whatever holds the keyboard focus at start-up.
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  EXPECT_TRUE(notGuarded(focused)) << focused->metaObject()->className();
  QTest::keyClick(focused, Qt::Key_Space);
  settle();
  EXPECT_FALSE(fs::exists(golden));
  // Tab round the whole window.
  for (int i = 0; i < 30; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(notGuarded(QApplication::focusWidget())) << i;
  }
  // Clicks handed to the buttons themselves.
  window->richTextBox_Console->setPlainText("kept");
  // Were a dialog to open, it must not hold the test.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
    }
  });
  closer.start(10);
  for (QWidget* w : guarded) {
    static_cast<QPushButton*>(w)->click();
    settle();
  }
  closer.stop();
  EXPECT_EQ(window->richTextBox_Console->toPlainText(), "kept");
  EXPECT_FALSE(fs::exists(golden));
  EXPECT_EQ(window->picture(), ResultPicture::None);

  // Opened with the station password, they work again.
  const std::string psw = stationPassword();
  window->askPassword = [psw] { return std::optional<std::string>(psw); };
  window->button_Advance->click();
  ASSERT_FALSE(window->coverShown());
  for (QWidget* w : guarded) EXPECT_EQ(w->focusPolicy(), Qt::StrongFocus);
  window->button_Config->click();
  EXPECT_EQ(window->richTextBox_Console->toPlainText(), "");
  window->button_Golden->click();
  EXPECT_TRUE(fs::exists(golden));
  EXPECT_EQ(window->picture(), ResultPicture::Pass);
}

TEST_F(StationWindow, AnInteractiveStartTakesTheWorkingProgramsItemsAndPassword) {
  writeProgram("stavlo_config.lvcf", twoItemProgram("working"), "Work5678");
  makeWindow();
  ASSERT_FALSE(window->startUp().has_value());
  window->show();
  EXPECT_EQ(window->program().getProgramName(), "working");
  const auto items = window->program().getTestList();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->get_XML_TestType(), "NoiseTest");
  EXPECT_EQ(items[0]->getTestName(), "ADC Level - Min");
  EXPECT_EQ(items[1]->get_XML_TestType(), "TouchPanel");
  EXPECT_EQ(items[1]->getTestName(), "Use Global Reference Image");
  EXPECT_EQ(stationPassword(), "Work5678");
  // The cover now opens with the program's password, no longer with the default.
  window->askPassword = [] { return std::optional<std::string>("DemoPSW8"); };
  window->button_Advance_Click();
  EXPECT_TRUE(window->coverShown());
  window->askPassword = [] { return std::optional<std::string>("Work5678"); };
  window->button_Advance_Click();
  EXPECT_FALSE(window->coverShown());
}

// On the virtual clock a run thread's sleep takes no real time, so the window
// would not get its turn during the reset item's leave wait, whose sleeps let
// no message through. This clock gives it: before each sleep of the run
// thread, the window's thread pumps once, as the real window's loop would
// have in that time.
class PumpBeforeEachSleep final : public ForwardingClock {
 public:
  PumpBeforeEachSleep(platform::Clock& base, std::thread::id uiThread)
      : ForwardingClock(base), uiThread_(uiThread) {}
  // The window's pump hook calls this after each pass.
  void pumped() {
    {
      std::lock_guard lock(mutex_);
      ++pumps_;
    }
    pumpedCv_.notify_all();
  }
  void sleep(platform::Duration d) override {
    if (g_ProcessGoing.load() && std::this_thread::get_id() != uiThread_) {
      std::unique_lock lock(mutex_);
      const auto seen = pumps_;
      // Real time, bounded: a window that does not pump fails the run, not the test run.
      pumpedCv_.wait_for(lock, std::chrono::seconds(5), [&] { return pumps_ != seen; });
    }
    base_.sleep(d);
  }

 private:
  std::thread::id uiThread_;
  std::mutex mutex_;
  std::condition_variable pumpedCv_;
  std::uint64_t pumps_ = 0;
};

// The window made on a PumpBeforeEachSleep clock, and gone again before that
// clock: the window's threads (its touch reader among them) use it.
class LockstepWindow {
 public:
  explicit LockstepWindow(StationWindow& test)
      : test_(test), lockstep_(test.clock, std::this_thread::get_id()), useLockstep_(lockstep_) {
    test_.makeWindow();
    test_.ui.setPumpHook([this] {
      test_.window->handleMessage({});
      lockstep_.pumped();
    });
  }
  ~LockstepWindow() {
    test_.window.reset();
    test_.ui.setPumpHook({});
  }
  LockstepWindow(const LockstepWindow&) = delete;
  LockstepWindow& operator=(const LockstepWindow&) = delete;

 private:
  StationWindow& test_;
  PumpBeforeEachSleep lockstep_;
  platform::ScopedClock useLockstep_;
};

// The demo's production program as the working program of a station laid out
// as scripts/run-demo.sh lays it out: START runs every step to the PASS. With
// LV_MAIN_WINDOW_SCREENSHOT naming a file, the window is saved there after the
// run (docs/main-window.png).
TEST_F(StationWindow, StartRunsTheProductionProgramToItsPass) {
  ASSERT_NO_FATAL_FAILURE(installProductionProgram());
  LockstepWindow lockstepWindow(*this);
  ASSERT_FALSE(window->startUp().has_value());
  window->show();
  ASSERT_EQ(window->program().getItemCount(), 5);
  window->button_Start_Click();
  settle();
  EXPECT_EQ(window->program().getState(), testprogram::tPState::Passed)
      << window->richTextBox_Console->toPlainText().toStdString();
  EXPECT_EQ(window->picture(), ResultPicture::Pass);
  EXPECT_TRUE(window->pictureBox_pass->isVisible());
  EXPECT_EQ(window->StartAlgo->text(), "CLOSE") << "the controller is connected again after its reset";
  // The reset's removal, seen before the reboot was tracked, does not wipe the
  // run's console once the tracked reconnect has taken the controller back.
  EXPECT_TRUE(window->richTextBox_Console->toPlainText().contains(QStringLiteral(">> PASS <<")))
      << window->richTextBox_Console->toPlainText().toStdString();
  const std::string log = testsupport::readText(dir / "stavlo_testlog.txt");
  for (const char* line : {">>ProgFlash, Program Firmware, PASS, 0000, (null), ",
                           ">>ConnectDevice, Reset Device, PASS, 0000, (null), ", "\r\n>> PASS <<\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

  if (const char* shot = std::getenv("LV_MAIN_WINDOW_SCREENSHOT")) {
    window->grab().save(QString::fromLocal8Bit(shot));
  }
}

// Under the re-plug rule the production run's own reboots (the firmware's and
// the reset's) are no re-plug: START stays disabled after the run, with the
// controller still connected, until the operator re-plugs the panel.
TEST_F(StationWindow, UnderTheReplugRuleTheRunsOwnRebootsAreNoReplug) {
  ASSERT_NO_FATAL_FAILURE(installProductionProgram("EnableButtonNeedRePlugin=True\n"));
  LockstepWindow lockstepWindow(*this);
  ASSERT_FALSE(window->startUp().has_value());
  window->show();
  ASSERT_TRUE(window->button_Start->isEnabled());
  window->button_Start_Click();
  settle();
  ASSERT_EQ(window->program().getState(), testprogram::tPState::Passed)
      << window->richTextBox_Console->toPlainText().toStdString();
  EXPECT_TRUE(window->device().Status_Execution_Button_Lock());
  EXPECT_FALSE(window->button_Start->isEnabled());
  EXPECT_EQ(window->StartAlgo->text(), "CLOSE") << "nothing of the run's reboots is replayed";
  EXPECT_EQ(window->picture(), ResultPicture::Pass);

  station.controller->unplug();
  settle();
  station.controller->plug();
  settle();
  EXPECT_FALSE(window->device().Status_Execution_Button_Lock());
  EXPECT_EQ(window->StartAlgo->text(), "CLOSE");
  EXPECT_TRUE(window->button_Start->isEnabled());
}

TEST_F(StationWindow, ABatchRunShowsItsWindowOnlyWithShowGUIInBatchMode) {
  writeProgram("p.lvcf", twoItemProgram("p"), "Work5678");
  for (const bool showGui : {false, true}) {
    dir.write("config.ini", std::string("[Connection]\r\nMakerVID1=29BD\r\n[Test]\r\nDPT=False\r\n") +
                                (showGui ? "ShowGUIInBatchMode=True\r\n" : ""));
    fs::remove(dir / "stavlo_testlog.txt");
    makeWindow({"p.lvcf", "", "", "", ""});
    ShowCounter counter;
    window->installEventFilter(&counter);
    ASSERT_FALSE(window->startUp().has_value());
    EXPECT_EQ(window->runBatch(), 1);
    settle();
    EXPECT_EQ(counter.shows > 0, showGui) << showGui;
    EXPECT_EQ(window->isVisible() && !showGui, false);
    // The run itself took place either way.
    EXPECT_NE(testsupport::readText(dir / "stavlo_testlog.txt").find(">>NoiseTest, ADC Level - Min, "),
              std::string::npos)
        << showGui;
    window.reset();
  }
}

// A batch run shown in its window whose START finds no controller it may test
// (here: the controller's identity lost after start-up) runs nothing, and its
// record still ends with the reason and FAIL.
TEST_F(StationWindow, AShownBatchRunThatCannotStartEndsItsRecordFail) {
  writeProgram("p.lvcf", twoItemProgram("p"), "Work5678");
  dir.write("config.ini", "[Connection]\r\nMakerVID1=29BD\r\n[Test]\r\nDPT=False\r\nShowGUIInBatchMode=True\r\n");
  dir.write("stavlo_testlog.txt", ">> PASS <<\r\n##Batch File End##\r\n");
  makeWindow({"p.lvcf", "", "", "", ""});
  ASSERT_FALSE(window->startUp().has_value());
  window->device().set_firmwareId(0);
  EXPECT_EQ(window->runBatch(), 1);
  settle();
  const std::string log = testsupport::readText(dir / "stavlo_testlog.txt");
  EXPECT_EQ(log.find(">>NoiseTest"), std::string::npos) << log;
  EXPECT_NE(log.find(">> FAIL <<\r\nThe batch run did not start.\r\n" + std::string(kUnknownDeviceText) +
                     "\r\n##Batch File End##\r\n"),
            std::string::npos)
      << log;
}

// What the wait window shows when it opens, at every move of its bar and when it
// closes, with the time slept on the virtual clock since it opened (timed waits of
// other threads move the clock too, but sleep only where the wait window does).
class WaitWindowWatcher : public QObject {
 public:
  explicit WaitWindowWatcher(platform::VirtualClock& clock) : clock_(clock) {}
  struct Sample {
    std::int64_t ms;
    int value, minimum, maximum;
    QString label;
  };
  std::vector<Sample> samples;
  int shown = 0, hidden = 0;

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* wait = qobject_cast<PleaseWait*>(watched);
    if (wait == nullptr) return false;
    if (event->type() == QEvent::Show) {
      ++shown;
      start_ = clock_.slept();
      sample(wait);
      QPointer<PleaseWait> alive(wait);
      QObject::connect(wait->progressBar1, &QProgressBar::valueChanged, this, [this, alive] {
        if (alive) sample(alive);
      });
    } else if (event->type() == QEvent::Hide) {
      ++hidden;
      sample(wait);
    }
    return false;
  }

 private:
  void sample(PleaseWait* wait) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.slept() - start_).count();
    samples.push_back({ms, wait->progressBar1->value(), wait->progressBar1->minimum(),
                       wait->progressBar1->maximum(), wait->label1->text()});
  }
  platform::VirtualClock& clock_;
  platform::Duration start_{};
};

TEST_F(StationWindow, AfterADebugBatchRunTheWaitWindowStepsOnceASecondForThirtySeconds) {
  writeProgram("p.lvcf", twoItemProgram("p"), "Work5678");
  makeWindow({"p.lvcf", "DEBUG", "", "", ""});
  WaitWindowWatcher watcher(clock);
  QApplication::instance()->installEventFilter(&watcher);
  ASSERT_FALSE(window->startUp().has_value());
  EXPECT_EQ(window->runBatch(), 1);
  QApplication::instance()->removeEventFilter(&watcher);
  EXPECT_EQ(watcher.shown, 1);
  EXPECT_EQ(watcher.hidden, 1);
  // Opened at 0, thirty steps of one, closed with the bar full.
  ASSERT_EQ(watcher.samples.size(), 32u);
  for (std::size_t i = 0; i < watcher.samples.size(); ++i) {
    const auto& s = watcher.samples[i];
    const int expected = i == 0 ? 0 : std::min<int>(static_cast<int>(i), 30);
    EXPECT_EQ(s.value, expected) << "sample " << i << " at " << s.ms << " ms";
    if (i > 0 && i <= 30) {
      EXPECT_EQ(s.ms - watcher.samples[i - 1].ms, 1000) << "step " << i;
    }
    EXPECT_EQ(s.minimum, 0);
    EXPECT_EQ(s.maximum, 30);
    EXPECT_EQ(s.label, QStringLiteral("Close Window After 30 Sec..."));
  }
}

}  // namespace
}  // namespace LumivaneGUI

namespace LumivaneGUI {
namespace {

std::string noiseItem() {
  return "  <TestItem>\r\n    <TestType>NoiseTest</TestType>\r\n"
         "    <TestName>ADC Level - Min</TestName>\r\n    <SubType>0</SubType>\r\n"
         "  </TestItem>\r\n";
}

struct Configuration : Window {
  // The working program `window` reads, written as the editor saves it.
  void writeWorkingProgram(const std::string& items) {
    writeProgram("stavlo_config.lvcf",
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TestProgram name=\"Edited\">\r\n" +
                     items + "</TestProgram>\r\n",
                 "Station1");
  }
  void activateMainWindow() {
    QWidget other;
    other.show();
    other.activateWindow();
    settle();
    window->activateWindow();
    settle();
  }
  // The Configuration button answers only with the password cover lowered.
  void lowerCover() {
    const auto psw = window->device().DefinedPSW();
    const std::string right(psw.begin(), psw.end());
    window->askPassword = [right] { return std::optional<std::string>(right); };
    window->button_Advance_Click();
    ASSERT_FALSE(window->coverShown());
  }
  ScriptedUi scripted;
};

TEST_F(Configuration, RefusedWhileTheStationPasswordIsTheDefault) {
  platform::ScopedUi scope(scripted);
  lowerCover();
  window->button_Config_Click();
  ASSERT_EQ(scripted.messages().size(), 1u);
  EXPECT_EQ(scripted.messages()[0].text, "Warning: Change password first !!");
  EXPECT_EQ(scripted.messages()[0].caption, "Error Message");
  EXPECT_EQ(window->editorWindow(), nullptr);
  EXPECT_TRUE(window->button_Start->isEnabled());
}

TEST_F(Configuration, ClosingTheEditorReloadsTheWorkingProgram) {
  platform::ScopedUi scope(scripted);
  window->device().set_DefinedPSW({'S', 't', 'a', 't', 'i', 'o', 'n', '1'});
  lowerCover();
  writeWorkingProgram(noiseItem());
  window->button_Config_Click();
  Stavlo_Params* editor = window->editorWindow();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->editor().fileName(), window->p_FilePath());
  EXPECT_EQ(editor->editor().program().getItemCount(), 1);
  const std::vector<QWidget*> controls{window->button_Start,  window->button_Golden,
                                       window->button_Config, window->button1,
                                       window->StartAlgo,     window->checkBox_Continue};
  for (QWidget* control : controls) {
    EXPECT_FALSE(control->isEnabled());
  }
  EXPECT_EQ(window->program().getItemCount(), 0);

  // What a save in the editor leaves: a new working program.
  writeWorkingProgram(noiseItem() + noiseItem());
  editor->close();
  settle();
  EXPECT_TRUE(g_UpdateConfig.load());
  activateMainWindow();
  EXPECT_FALSE(g_UpdateConfig.load());
  EXPECT_EQ(window->program().getItemCount(), 2);
  EXPECT_TRUE(window->button_Start->isEnabled());
  EXPECT_TRUE(window->button_Config->isEnabled());
  EXPECT_TRUE(window->StartAlgo->isEnabled());
  EXPECT_TRUE(scripted.messages().empty());
  // The station password stays what it was, whatever the file holds.
  EXPECT_EQ(window->device().DefinedPSW(),
            (std::array<std::uint8_t, 8>{'S', 't', 'a', 't', 'i', 'o', 'n', '1'}));
}

TEST_F(Configuration, AWorkingProgramThatCannotBeReadBackLeavesStartDisabled) {
  platform::ScopedUi scope(scripted);
  const fs::path encp = window->p_FilePath() + "p";
  const struct {
    std::function<void()> damage;
    std::string message;
  } cases[] = {
      {[&] { fs::remove(encp); }, "Warning: Decode Psw File is Fail !!\n" + encp.string()},
      {[&] {
         // A sound password trailer behind bytes that do not decipher.
         dir.write("stavlo_config.lvcf.enc", "no DES form");
         ASSERT_TRUE(Encrypt_PswFile((dir / "stavlo_config.lvcf.enc").string(),
                                     {'S', 't', 'a', 't', 'i', 'o', 'n', '1'}));
         fs::remove(dir / "stavlo_config.lvcf.enc");
       },
       "Warning: Decode File is Fail !!\n" + encp.string()},
  };
  window->device().set_DefinedPSW({'S', 't', 'a', 't', 'i', 'o', 'n', '1'});
  lowerCover();
  for (const auto& c : cases) {
    scripted.clear();
    writeWorkingProgram(noiseItem());
    window->button_Config_Click();
    ASSERT_NE(window->editorWindow(), nullptr);
    c.damage();
    window->editorWindow()->close();
    settle();
    activateMainWindow();
    ASSERT_EQ(scripted.messages().size(), 1u);
    EXPECT_EQ(scripted.messages()[0].text, c.message);
    EXPECT_EQ(scripted.messages()[0].caption, "Error Message");
    EXPECT_EQ(window->program().getItemCount(), 0);
    EXPECT_FALSE(window->button_Start->isEnabled());
    EXPECT_FALSE(window->button_Golden->isEnabled());
    EXPECT_TRUE(window->button_Config->isEnabled());
  }
}

}  // namespace
}  // namespace LumivaneGUI

namespace LumivaneGUI {
namespace {

// The start-up connection on an operator's display: every box and dialog it opens,
// seen as the operator sees it, then closed (OK, or the file dialog cancelled).
struct StartUpBoxes : StationWindow {
  struct Seen {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QPoint centre;
    QString folder;  // a file dialog's
  };
  void useProfile(const char* profile) {
    scopedHost.reset();
    station = *makeSimulatedStation(profile);
    scopedHost = std::make_unique<hid::ScopedHost>(*station.host);
  }
  std::vector<Seen> startUpSeeing() {
    QtUiServices operatorUi(true);
    platform::ScopedUi scoped(operatorUi);
    makeWindow();
    operatorUi.setParent(window.get());
    std::vector<Seen> seen;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !modal->isVisible()) return;
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.push_back({box->text(), box->icon(), box->frameGeometry().center(), {}});
        box->accept();
      } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        seen.push_back({files->windowTitle(), QMessageBox::NoIcon, files->frameGeometry().center(),
                        files->directory().absolutePath()});
        files->reject();
      }
    });
    watcher.start(5);
    EXPECT_FALSE(window->startUp().has_value());
    watcher.stop();
    return seen;
  }
  static QPoint screenCentre() { return QGuiApplication::primaryScreen()->availableGeometry().center(); }
};

TEST_F(StartUpBoxes, TheStartUpBoxesCarryTheWarningIconAndOpenOnTheScreensCentre) {
  const struct {
    const char* profile;
    bool withConfiguration;
    bool keysReadableByOthers;
    QString first;  // the first box's text begins so
  } cases[] = {
      {"refused", true, false, QStringLiteral("Detected an unknown device, please plugin the right one !")},
      {"S", false, false, QStringLiteral("You have connected an unkown device, please choose the right "
                                         "configuration file. If it's the wrong file, a crash would happen.")},
      // The keys report comes before the connection.
      {"S", true, true, QString::fromStdString("keys file " + (dir / "keys.ini").string())},
  };
  for (const auto& c : cases) {
    useProfile(c.profile);
    if (!c.withConfiguration) fs::remove(dir / "conf/Config-321921400");
    if (c.keysReadableByOthers) {
      fs::permissions(dir / "keys.ini", fs::perms::others_read, fs::perm_options::add);
      scopedKeys.reset();
      keys = std::make_unique<platform::Keys>(platform::Keys::fromFile(dir / "keys.ini"));
      scopedKeys = std::make_unique<platform::ScopedKeys>(*keys);
    }
    const auto seen = startUpSeeing();
    ASSERT_FALSE(seen.empty()) << c.profile;
    EXPECT_TRUE(seen.front().text.startsWith(c.first)) << seen.front().text.toStdString();
    for (const auto& s : seen) {
      if (s.folder.isEmpty()) {
        EXPECT_EQ(s.icon, QMessageBox::Warning) << s.text.toStdString();
      }
      // Before the main window stands in its place, on the screen's centre.
      EXPECT_LE((s.centre - screenCentre()).manhattanLength(), 40)
          << s.text.toStdString() << " at " << s.centre.x() << "," << s.centre.y();
    }
    window.reset();
  }
}

// With no configuration file for the firmware the operator picks one, starting in
// the station folder's conf.
TEST_F(StartUpBoxes, TheConfigurationFileDialogOpensInTheConfFolder) {
  fs::remove(dir / "conf/Config-321921400");
  const auto seen = startUpSeeing();
  const auto dialog = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return !s.folder.isEmpty(); });
  ASSERT_NE(dialog, seen.end());
  EXPECT_EQ(dialog->text, QStringLiteral("Load Configuration file"));
  EXPECT_EQ(fs::path(dialog->folder.toStdString()), fs::canonical(dir / "conf"));
}

}  // namespace
}  // namespace LumivaneGUI

namespace LumivaneGUI {
namespace {

struct MainWindowHandlers : Window {
  void SetUp() override {
    Window::SetUp();
    const std::string psw = stationPassword();
    window->askPassword = [psw] { return std::optional<std::string>(psw); };
    window->button_Advance_Click();
    ASSERT_FALSE(window->coverShown());
  }
  ScriptedUi scripted;
  platform::ScopedUi scope{scripted};
};

// The operator's part in the Change Password dialog: `fill` types into it, then
// Ok or Cancel is pressed.
void answerPasswordEntry(QTimer& timer, const std::function<void(PasswordEntry&)>& fill) {
  QObject::connect(&timer, &QTimer::timeout, [fill] {
    if (auto* entry = qobject_cast<PasswordEntry*>(QApplication::activeModalWidget())) fill(*entry);
  });
  timer.start(5);
}

TEST_F(MainWindowHandlers, ChangePasswordTakesTheNewPasswordOrSaysItFailed) {
  const std::string old = stationPassword();
  window->richTextBox_Console->setPlainText("before");
  QTimer cancel;
  answerPasswordEntry(cancel, [](PasswordEntry& entry) { entry.button_cancel->click(); });
  window->button1_Click();
  cancel.stop();
  ASSERT_EQ(scripted.messages().size(), 1u);
  EXPECT_EQ(scripted.messages()[0].text, "Warning: Fail change password !!");
  EXPECT_EQ(scripted.messages()[0].caption, "Error Message");
  EXPECT_EQ(stationPassword(), old);
  EXPECT_EQ(window->richTextBox_Console->toPlainText(), "");

  QTimer confirm;
  answerPasswordEntry(confirm, [old](PasswordEntry& entry) {
    entry.textBox_OldPassword->setText(QString::fromStdString(old));
    entry.textBox_NewPassword->setText(QStringLiteral("Fresh123"));
    entry.textBox_ConfirmPassword->setText(QStringLiteral("Fresh123"));
    entry.button_ok->click();
  });
  window->button1_Click();
  confirm.stop();
  ASSERT_EQ(scripted.messages().size(), 2u);
  EXPECT_EQ(scripted.messages()[1].text, "Change Password Successfully !!");
  EXPECT_EQ(scripted.messages()[1].caption, "PASS");
  EXPECT_EQ(stationPassword(), "Fresh123");
  EXPECT_TRUE(window->coverShown());
}

TEST_F(MainWindowHandlers, OnlyTheFirstNoTouchSentenceTurnsRedThirtyPointBold) {
  const QString sentence = QStringLiteral("Please don't touch the TP.");
  window->richTextBox_Console->setPlainText(QStringLiteral("Run: ") + sentence + QStringLiteral(" and ") +
                                            sentence);
  window->CatchChangeRichTextBoxColor();
  const QString text = window->richTextBox_Console->toPlainText();
  const auto formatAt = [&](qsizetype at) {
    QTextCursor cursor(window->richTextBox_Console->document());
    cursor.setPosition(static_cast<int>(at) + 1);  // the format of the character before
    return cursor.charFormat();
  };
  const qsizetype first = text.indexOf(sentence);
  const qsizetype second = text.indexOf(sentence, first + 1);
  ASSERT_GE(first, 0);
  ASSERT_GT(second, first);
  for (qsizetype i = first; i < first + sentence.size(); ++i) {
    const QTextCharFormat f = formatAt(i);
    EXPECT_EQ(f.foreground().color(), QColor(Qt::red)) << i;
    EXPECT_EQ(f.fontPointSize(), 30.0) << i;
    EXPECT_EQ(f.fontWeight(), QFont::Bold) << i;
  }
  for (const qsizetype i : {qsizetype{0}, first - 1, second, second + sentence.size() - 1}) {
    const QTextCharFormat f = formatAt(i);
    EXPECT_NE(f.foreground().color(), QColor(Qt::red)) << i;
    EXPECT_NE(f.fontWeight(), QFont::Bold) << i;
  }
}

TEST_F(MainWindowHandlers, AConnectDisconnectRequestReleasesAConnectedController) {
  auto& dev = window->device();
  dev.set_IsISPMode(true);
  window->progressBar_Main->setValue(40);
  window->CatchClickConDisconButton();
  EXPECT_EQ(window->richTextBox_Console->toPlainText(), "Updating Obx ...\nDon't move!!!");
  EXPECT_EQ(window->progressBar_Main->value(), 0);
  EXPECT_EQ(window->textBox_Status->text(), "[Simulated controller] Wait operation done...");
  EXPECT_FALSE(window->StartAlgo->isEnabled());
  EXPECT_TRUE(dev.DSP_Stopped.load());
  EXPECT_FALSE(dev.IsISPMode());
  EXPECT_EQ(dev.RebootDevice(), lv_device::reboot::kIdle);
}

TEST_F(MainWindowHandlers, AConnectDisconnectRequestTakesBackAReleasedController) {
  auto& dev = window->device();
  window->DeviceDisconnect();
  station.controller->unplug();
  const auto slept = clock.slept();
  window->CatchClickConDisconButton();
  // Thirty-one tries, a second apart, on a controller that is not there.
  EXPECT_GE(clock.slept() - slept, std::chrono::seconds(30));
  EXPECT_TRUE(dev.DSP_Stopped.load());
  EXPECT_EQ(window->richTextBox_Console->toPlainText(), "Updating Obx ...\nDon't move!!!");
  EXPECT_FALSE(window->StartAlgo->isEnabled());

  station.controller->plug();
  settle();
  window->DeviceDisconnect();
  window->CatchClickConDisconButton();
  EXPECT_FALSE(dev.DSP_Stopped.load());
  EXPECT_EQ(dev.RebootDevice(), lv_device::reboot::kDeviceBack);
  // The connection's own text follows the request's.
  EXPECT_TRUE(window->richTextBox_Console->toPlainText().contains(
      QStringLiteral("You have connected a good device !")));
  EXPECT_EQ(window->StartAlgo->text(), "CLOSE");
  EXPECT_FALSE(window->StartAlgo->isEnabled());
}

}  // namespace
}  // namespace LumivaneGUI
namespace LumivaneGUI {
namespace {

// START pressed as the very first event after the window is shown, before the
// window's first activation or with that activation arriving between the press
// and the release, as a window manager may deliver it: the press runs.
TEST_F(StationWindow, TheFirstStartPressAfterTheWindowIsShownRuns) {
  const struct {
    const char* profile;
    bool activatedMidPress;
  } cases[] = {{"recovery", true}, {"recovery", false}, {"S", true}, {"S", false}};
  writeProgram("stavlo_config.lvcf", twoItemProgram("first"), "Work5678");
  for (const auto& c : cases) {
    scopedHost.reset();
    station = *makeSimulatedStation(c.profile);
    scopedHost = std::make_unique<hid::ScopedHost>(*station.host);
    fs::remove(dir / "stavlo_testlog.txt");
    makeWindow();
    ASSERT_FALSE(window->startUp().has_value()) << c.profile;
    ASSERT_TRUE(window->button_Start->isEnabled()) << c.profile;
    window->show();
    QTest::mousePress(window->button_Start, Qt::LeftButton);
    if (c.activatedMidPress) {
      window->activateWindow();
      settle();
      ASSERT_TRUE(window->isActiveWindow()) << c.profile;
    }
    QTest::mouseRelease(window->button_Start, Qt::LeftButton);
    settle();
    const std::string where = std::string(c.profile) + (c.activatedMidPress ? ", activated mid-press" : "");
    EXPECT_NE(window->picture(), ResultPicture::None) << where;
    EXPECT_FALSE(window->richTextBox_Console->toPlainText().isEmpty()) << where;
    EXPECT_NE(testsupport::readText(dir / "stavlo_testlog.txt").find(">>NoiseTest, ADC Level - Min, "),
              std::string::npos)
        << where;
    window.reset();
  }
}

}  // namespace
}  // namespace LumivaneGUI
namespace LumivaneGUI {
namespace {

// An item that writes `lines` status lines, more than the console box shows, and
// runs `body` on the run thread after them.
class TalkativeItem : public testprogram::testitem::TestItem {
 public:
  explicit TalkativeItem(int lines, std::function<void()> body = {})
      : TestItem(0, 0, "Talkative"), lines_(lines), body_(std::move(body)) {
    SetNames("TalkativeItem", "Talkative", "TalkativeItem\t: ");
  }
  void Execute() override {
    for (int i = 1; i <= lines_; ++i) SetRichText("step " + std::to_string(i), true);
    if (body_) body_();
    m_TestState = t_TState::Pass;
    m_Result = testprogram::testitem::kResultPass;
  }

 private:
  int lines_;
  std::function<void()> body_;
};

bool showsItsLastLine(QTextEdit& console) {
  const QScrollBar* bar = console.verticalScrollBar();
  return bar->maximum() > 0 && bar->value() == bar->maximum();
}

TEST_F(Window, TheConsoleFollowsItsLastLine) {
  const struct {
    const char* name;
    std::function<void(Window&)> fill;
  } cases[] = {
      {"a run's lines",
       [](Window& t) {
         t.window->program().addBeforeTestItem(-1, std::make_shared<TalkativeItem>(60));
         t.window->button_Start_Click();
         t.settle();
       }},
      {"the connection's text",
       [](Window& t) {
         std::string text;
         for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\n";
         t.window->setConsole(text);
         t.settle();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window->richTextBox_Console->clear();
    c.fill(*this);
    EXPECT_TRUE(showsItsLastLine(*window->richTextBox_Console))
        << window->richTextBox_Console->verticalScrollBar()->value() << " of "
        << window->richTextBox_Console->verticalScrollBar()->maximum();
  }
}

TEST_F(Window, ACloseAskedForDuringARunIsSaidOnTheConsoleAndDoneAfterIt) {
  QPointer<MainForm> form(window.get());
  bool visibleAfterClose = false;
  window->program().addBeforeTestItem(-1, std::make_shared<TalkativeItem>(3, [&] {
    QtUiServices::runOnUiThread([&] {
      form->close();
      visibleAfterClose = form->isVisible();
    });
  }));
  window->program().addBeforeTestItem(-1, std::make_shared<TalkativeItem>(3));
  window->button_Start_Click();
  EXPECT_TRUE(visibleAfterClose) << "the run still held the controller";
  const QString console = window->richTextBox_Console->toPlainText();
  EXPECT_TRUE(console.contains(QStringLiteral("The station closes once the run has ended.")))
      << console.toStdString();
  EXPECT_TRUE(console.contains(QStringLiteral(">> PASS <<"))) << console.toStdString();
  settle();
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace LumivaneGUI
