// The main window offscreen on the simulated controller and the virtual clock.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "engine/core/test_item.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/virtual_clock.h"
#include "sim/controller.h"
#include "sim/touch_script.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "tests/ui/dialog_test_application.h"
#include "ui/core/process_flags.h"
#include "ui/core/program_file_scrambling.h"
#include "ui/core/station_hid_host.h"
#include "ui/widgets/main_window.h"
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

struct Window : ::testing::Test {
  void SetUp() override {
    lv_test::dialogTestApplication();
    const fs::path source = LV_SOURCE_DIR;
    fs::copy_file(source / "data/keys.ini", dir / "keys.ini");
    fs::create_directories(dir / "conf");
    fs::copy_file(source / "data/conf/Config-321921400", dir / "conf/Config-321921400");
    dir.write("config.ini", "[Connection]\r\nMakerVID1=29BD\r\n[Test]\r\nDPT=False\r\n");
    platform::setProgramFolderForTesting(dir.path());
    keys = std::make_unique<platform::Keys>(platform::Keys::fromFile(dir / "keys.ini"));
    scopedKeys = std::make_unique<platform::ScopedKeys>(*keys);
    station = *makeSimulatedStation("S");
    scopedHost = std::make_unique<hid::ScopedHost>(*station.host);
    window = std::make_unique<MainForm>(CommandArguments{}, dir.path());
    ui.setPumpHook([this] { window->handleMessage({}); });
    ASSERT_FALSE(window->startUp().has_value());
    window->show();
  }
  void TearDown() override {
    window.reset();
    platform::setProgramFolderForTesting(std::nullopt);
  }
  void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  void addItem(t_TState outcome, std::function<void()> body = {}) {
    window->program().addBeforeTestItem(-1, std::make_shared<ScriptedItem>(outcome, body));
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

TEST_F(Window, ConnectsAtStartUpAndShowsTheIdentity) {
  EXPECT_EQ(window->StartAlgo->text(), "CLOSE");
  EXPECT_TRUE(window->button_Start->isEnabled());
  EXPECT_EQ(window->textBox_Status->text(), "DUT (VID=0x29BD, PID=0x4101) is connected !");
  EXPECT_TRUE(window->textBox_Model->text().startsWith("F/W ID : S1.3.30"));
  EXPECT_EQ(window->windowTitle(), "RQX441X(S) STAVLO - V1.0.8.3 (WIN 7)");
}

TEST_F(Window, StartShowsPassOnlyForAPassedRun) {
  addItem(t_TState::Pass);
  window->button_Start_Click();
  EXPECT_EQ(window->program().getState(), testprogram::tPState::Passed);
  EXPECT_EQ(window->picture(), ResultPicture::Pass);
  EXPECT_TRUE(window->coverShown());

  if (const char* shot = std::getenv("LV_MAIN_WINDOW_SCREENSHOT")) {
    window->grab().save(QString::fromLocal8Bit(shot));
  }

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
  EXPECT_EQ(window->textBox_Status->text(), "Unload device !");
  EXPECT_FALSE(window->button_Start->isEnabled());

  station.controller->plug();
  settle();
  EXPECT_EQ(window->StartAlgo->text(), "CLOSE");
  EXPECT_TRUE(window->button_Start->isEnabled());
  EXPECT_EQ(window->device().RebootDevice(), lv_device::reboot::kDeviceBack);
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

}  // namespace
}  // namespace LumivaneGUI

namespace LumivaneGUI {
namespace {

// The working program `window` reads, written as the editor saves it.
void writeWorkingProgram(const fs::path& folder, const std::string& items) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TestProgram name=\"Edited\">\r\n" + items +
      "</TestProgram>\r\n";
  const std::vector<std::uint8_t> bytes(xml.begin(), xml.end());
  ASSERT_TRUE(WriteProgramFile((folder / "stavlo_config.lvcf").string(), bytes,
                               {'S', 't', 'a', 't', 'i', 'o', 'n', '1'}));
}

std::string noiseItem() {
  return "  <TestItem>\r\n    <TestType>NoiseTest</TestType>\r\n"
         "    <TestName>ADC Level - Min</TestName>\r\n    <SubType>0</SubType>\r\n"
         "  </TestItem>\r\n";
}

struct Configuration : Window {
  void activateMainWindow() {
    QWidget other;
    other.show();
    other.activateWindow();
    settle();
    window->activateWindow();
    settle();
  }
  ScriptedUi scripted;
};

TEST_F(Configuration, RefusedWhileTheStationPasswordIsTheDefault) {
  platform::ScopedUi scope(scripted);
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
  writeWorkingProgram(dir.path(), noiseItem());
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
  writeWorkingProgram(dir.path(), noiseItem() + noiseItem());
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
  for (const auto& c : cases) {
    scripted.clear();
    writeWorkingProgram(dir.path(), noiseItem());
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
