// The connection pass on the simulated controller, without windows.
#include "ui/core/controller_connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "platform/hid/hidraw_host.h"
#include "platform/crypto.h"
#include "platform/hid/host.h"
#include "platform/keys.h"
#include "platform/virtual_clock.h"
#include "sim/controller.h"
#include "platform/trace_sink.h"
#include "support/fake_hidraw.h"
#include "support/hid_descriptors.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "tests/ui_core/recording_connection_window.h"
#include "ui/core/device_parameters.h"
#include "support/simulated_station.h"
#include "sim/host.h"
#include "sim/lumivane_controller.h"
#include "sim/parameter_store.h"

namespace LumivaneGUI {
namespace {

namespace fs = std::filesystem;

// One simulated type S controller with the device, loader and window that a connection pass works
// on. Members are built in the order they stand and destroyed in reverse, so each scoped installer
// goes away before the object it was built from. Keep every such pair in this order when adding
// members.
struct Connection : ::testing::Test {
  void SetUp() override {
    const fs::path source = LV_SOURCE_DIR;
    // The keys must exist before scopedKeys is built from them in the next statement.
    keys = std::make_unique<platform::Keys>(platform::Keys::fromFile(source / "data/keys.ini"));
    scopedKeys = std::make_unique<platform::ScopedKeys>(*keys);
    // The folder starts empty, so a test that does not put a configuration there meets a missing
    // one. The copy and the tests' own writes need the folder to exist.
    fs::create_directories(dir / "conf");
    settings.programFolder = dir.path();
    settings.makerVid1 = 0x29BD;
  }
  // The file name carries the firmware id in decimal: 0x13302178 of the simulated type S
  // controller is 321921400. The pass finds the file by that name.
  void useDemoConfiguration() {
    fs::copy_file(fs::path(LV_SOURCE_DIR) / "data/conf/Config-321921400",
                  dir / "conf/Config-321921400");
  }

  platform::VirtualClock clock;
  platform::ScopedClock scopedClock{clock};
  ScriptedUi ui;
  platform::ScopedUi scopedUi{ui};
  TempDir dir;
  std::unique_ptr<platform::Keys> keys;
  std::unique_ptr<platform::ScopedKeys> scopedKeys;
  SimulatedStation station = *makeSimulatedStation("S");
  hid::ScopedHost scopedHost{*station.host};
  lv_device::LumivaneDevice device;
  DeviceParameters loader{device};
  RecordingWindow window;
  ConnectionSettings settings;
};

// Follows one connection through its whole life: the pass clears DSP_Stopped, leaves the device
// boot-ready and records which configuration file it took. Disconnecting then has to undo the
// visible results on the same device and window.
TEST_F(Connection, GoodControllerConnectsWithItsConfiguration) {
  useDemoConfiguration();
  ControllerConnection connection(device, loader, window, settings);
  ASSERT_TRUE(connection.CheckDeviceConnect());
  EXPECT_EQ(window.console, kGoodDeviceText);
  EXPECT_EQ(window.openClose, "CLOSE");
  EXPECT_FALSE(device.DSP_Stopped.load());
  EXPECT_TRUE(device.DeviceBootReady());
  EXPECT_EQ(device.RebootDevice(), lv_device::reboot::kDeviceBack);
  EXPECT_EQ(connection.m_XMLConfigPath(), (dir / "conf/Config-321921400").string());
  EXPECT_FALSE(device.m_Parameters.isEmpty());

  connection.DeviceDisconnect();
  // The parameters must be gone after a disconnect, otherwise the next LoadXML would count as a
  // reload and leave the old values in the model.
  EXPECT_TRUE(device.m_Parameters.isEmpty());
  EXPECT_EQ(device.firmwareId(), 0u);
  EXPECT_EQ(window.openClose, "OPEN");
  EXPECT_EQ(window.statuses.back(), 0);
}

// Device and window are shared by the rows, so the second row also shows that the first failure
// released the controller well enough for another attempt.
TEST_F(Connection, WrongConfigurationEndsInTheAccessMessageAndAReleasedController) {
  struct Case {
    const char* what;
    std::string content;
  };
  const std::vector<Case> table{
      {"not enciphered", "<Configuration/>"},
      {"empty", ""},
  };
  for (const auto& c : table) {
    dir.write("conf/Config-321921400", c.content);
    // A fresh interface for each row, so that sawText cannot find the message of the row before.
    // The connection is declared after it and is therefore destroyed first.
    ScriptedUi cleanUi;
    platform::ScopedUi scoped(cleanUi);
    ControllerConnection connection(device, loader, window, settings);
    EXPECT_FALSE(connection.CheckDeviceConnect()) << c.what;
    EXPECT_TRUE(cleanUi.sawText(kAccessFailText)) << c.what;
    EXPECT_TRUE(device.DSP_Stopped.load()) << c.what;
    EXPECT_EQ(window.openClose, "OPEN") << c.what;
    EXPECT_TRUE(device.m_Parameters.isEmpty()) << c.what;
    // A refused file must not stay behind as the path of the configuration in use.
    EXPECT_TRUE(connection.m_XMLConfigPath().empty()) << c.what;
    EXPECT_FALSE(device.m_HidTouch->isDeviceAttached()) << c.what;
  }
}

// The content is the good demo configuration, so the refusal comes from the file mode alone. Owner
// and others get read and write and the group nothing, which is the 0606 in the message; the write
// bit of the others is enough to refuse.
TEST_F(Connection, AConfigurationFileOthersMayWriteIsRefusedByName) {
  useDemoConfiguration();
  const fs::path file = dir / "conf/Config-321921400";
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                            fs::perms::others_write);
  ControllerConnection connection(device, loader, window, settings);
  EXPECT_FALSE(connection.CheckDeviceConnect());
  EXPECT_TRUE(ui.sawText(std::string(kAccessFailText) + "\nconfiguration file " + file.string() +
                         " is refused: group or others may write it (mode 0606)"));
  EXPECT_TRUE(device.m_Parameters.isEmpty());
  EXPECT_TRUE(device.DSP_Stopped.load());
}

// A configuration file that deciphers but cannot be loaded is named in the
// access message with what is wrong in it.
TEST_F(Connection, AConfigurationFileThatDoesNotLoadIsNamedWithItsFault) {
  const fs::path file = dir / "conf/Config-321921400";
  // Well-formed XML whose header lacks FirmwareName. It passes the deciphering step and fails in
  // the loader, which is the case wanted here.
  const std::string xml = "<Configuration><Header><MoreInfo/></Header></Configuration>";
  // The key comes from the station keys that SetUp installed, so the pass deciphers the file with
  // the same key it is enciphered with here.
  const auto& key = platform::Keys::station().configurationFileKey();
  ASSERT_TRUE(key.ok());
  const auto stored = platform::crypto::tripleDesCbcEncrypt(
      key.value().key, key.value().iv, std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()));
  ASSERT_TRUE(stored.ok());
  // The text is built from iterators because enciphered bytes may include zeros, and a C string
  // would end at the first one.
  dir.write("conf/Config-321921400", std::string(stored->begin(), stored->end()));
  ControllerConnection connection(device, loader, window, settings);
  EXPECT_FALSE(connection.CheckDeviceConnect());
  EXPECT_TRUE(ui.sawText(std::string(kAccessFailText) + "\nconfiguration file " + file.string() +
                         ": FirmwareName not defined"));
  EXPECT_TRUE(device.m_Parameters.isEmpty());
}

TEST_F(Connection, MissingConfigurationAsksForAFileAndCancelGivesTheAccessMessage) {
  // An empty optional stands for a cancelled file dialog. It must be queued before the pass
  // starts, since the dialog opens inside CheckDeviceConnect.
  ui.queueFile(std::nullopt);
  ControllerConnection connection(device, loader, window, settings);
  EXPECT_FALSE(connection.CheckDeviceConnect());
  EXPECT_TRUE(ui.sawText("please choose the right configuration file"));
  EXPECT_TRUE(ui.sawText(kAccessFailText));
  EXPECT_EQ(window.statuses.back(), 0);
}

// Without a controller the pass fails silently: no console text and no message box, unlike the
// failures after a device was found.
TEST_F(Connection, NoControllerLeavesEverythingAsItWas) {
  station.controller->unplug();
  ControllerConnection connection(device, loader, window, settings);
  EXPECT_FALSE(connection.CheckDeviceConnect());
  EXPECT_TRUE(window.console.empty());
  EXPECT_TRUE(ui.shown().empty());
  EXPECT_TRUE(device.DSP_Stopped.load());
}

// A real hidraw host on a fake kernel whose controller node the operator may
// not open: the console says which interface and why, not only that none is there.
TEST_F(Connection, AControllerThatCannotBeOpenedIsNamedWithTheReason) {
  fakehid::FakeHidraw kernel;
  auto node = fakehid::controllerNode("/dev/hidraw7", fakehid::kTouchOnly, 0);
  // The node stays listed by the fake kernel, but opening it fails with EACCES, whose system text
  // is the "Permission denied" expected below.
  node.openErrno = EACCES;
  kernel.addNode(node);
  const auto host = hid::makeHidrawHost(kernel);
  // Takes the place of the simulated host from the fixture for the rest of this test, so the pass
  // looks at the fake kernel's node instead.
  hid::ScopedHost realHost(*host);
  platform::CapturingTraceSink trace;
  platform::ScopedTraceSink scopedTrace(trace);
  ControllerConnection connection(device, loader, window, settings);
  EXPECT_FALSE(connection.CheckDeviceConnect());
  const std::string expected = std::string(kCannotOpenText) +
                               "HID\\VID_29BD&PID_4101&REV_0100&MI_00 (/dev/hidraw7): "
                               "Permission denied";
  EXPECT_EQ(window.console, expected);
  const auto lines = trace.lines();
  // The trace has to carry the same reason as the console. The first two characters of the console
  // text are left out of the search, so the two need to agree only from the third on.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(expected.substr(2)) != std::string::npos;
  }));
  EXPECT_TRUE(device.DSP_Stopped.load());
}

// A touch interface without feature reports cannot be identified at all; one whose
// feature reports are too short for the identification's layout goes on to the
// controller check, which refuses a controller that gave no identifier.
TEST_F(Connection, AnIdentificationReportTooShortEndsTheConnectionOnlyWithoutFeatureReports) {
  useDemoConfiguration();
  const struct {
    std::uint16_t featureLength;
    std::string_view console;
  } cases[] = {{0, kFirmwareIdFailText}, {8, kUnknownDeviceConsoleText}};
  for (const auto& c : cases) {
    // The interface description is copied and changed in its feature report length alone, so the
    // touch interface is still found and opened as before.
    auto spec = station.controller->interfaces()[0];
    spec.caps.featureReportByteLength = c.featureLength;
    station.controller->setInterfaceSpec(0, spec);
    ControllerConnection connection(device, loader, window, settings);
    EXPECT_FALSE(connection.CheckDeviceConnect()) << c.featureLength;
    EXPECT_EQ(window.console, c.console) << c.featureLength;
    EXPECT_FALSE(device.m_HidTouch->isDeviceAttached()) << c.featureLength;
    EXPECT_EQ(window.openClose, "OPEN") << c.featureLength;
  }
  // Both refusals are told on the console only; neither row may open a message box.
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(Connection, IsNotEnteredAgainWhileItRuns) {
  useDemoConfiguration();
  dir.write("conf/Config-321921400", "");  // the access message box opens mid-connection
  ControllerConnection connection(device, loader, window, settings);
  // Starts as true so that the test also fails if the callback never makes the nested call. It
  // turns false only when that call was made and refused.
  bool inner = true;
  ui.onShow([&](const ScriptedUi::Shown&) {
    if (connection.connecting()) inner = connection.CheckDeviceConnect();
  });
  EXPECT_FALSE(connection.CheckDeviceConnect());
  EXPECT_FALSE(inner);
  // The running mark has to be cleared after a failed pass too, or no later connection could
  // start.
  EXPECT_FALSE(connection.connecting());
}


// A reconnect the window's reboot tracking makes (state 55) leaves the outcome
// to the tracker: the run thread may have set another state meanwhile (its
// poll bound ran out), and that state is not written over.
TEST_F(Connection, ATrackedReconnectWritesNoStateOverTheRunThreads) {
  useDemoConfiguration();
  ControllerConnection connection(device, loader, window, settings);
  device.set_RebootDevice(lv_device::reboot::kTracking);
  // Plays the run thread, which changes the state in the middle of the pass. An untracked
  // connection ends in kDeviceBack, so a state written over this one would show in the last check.
  window.whileShowing = [this] { device.set_RebootDevice(lv_device::reboot::kIdle); };
  ASSERT_TRUE(connection.CheckDeviceConnect());
  EXPECT_EQ(device.RebootDevice(), lv_device::reboot::kIdle);
}

// One serial number a controller: the random-access "Serial Number" read as a
// decimal number, and where its text is none, the serial of the identification
// report (0x12345 = 74565 on the simulated controller), never 0.
struct SerialCase {
  const char* what;
  const char* text;  // in the random-access entry; nullptr: as the simulator holds it
  std::uint32_t serial;
};

void PrintTo(const SerialCase& c, std::ostream* out) { *out << c.what; }

// Joins the connection fixture with a parameter, so the rows share its setup with the plain tests.
struct ConnectionSerial : Connection, ::testing::WithParamInterface<SerialCase> {};

TEST_P(ConnectionSerial, IsOneValueForTheIdentityAndEveryCheck) {
  const SerialCase& c = GetParam();
  // A controller of its own replaces the fixture's station, because the test has to reach its
  // parameter store before the pass reads it.
  sim::LumivaneController sim = *sim::makeLumivaneController("S");
  // The variable sim hides the namespace name, yet sim::Host still resolves: a name before :: is
  // looked up among namespaces and types only.
  sim::Host host{sim.core};
  hid::ScopedHost installed{host};
  if (c.text != nullptr) {
    // The entry is written at its full length, with zeros after the text: "4711" is four digits
    // and then zero bytes. The text must fit into kSerialNumberBytes, since the copy does not
    // check.
    std::vector<std::uint8_t> bytes(sim::kSerialNumberBytes, 0);
    std::copy(c.text, c.text + std::strlen(c.text), bytes.begin());
    // The store is shared state behind its own mutex. The lock ends with this block, before the
    // connection pass reads the serial number.
    std::lock_guard lock(sim.parameters->mutex);
    sim.parameters->putRandomAccess(sim::kSerialNumberAddress, bytes);
  }
  useDemoConfiguration();
  ControllerConnection connection(device, loader, window, settings);
  ASSERT_TRUE(connection.CheckDeviceConnect());
  EXPECT_EQ(device.serialNo(), c.serial);
  EXPECT_EQ(window.identity.serialNumber, std::to_string(c.serial));
}

// "SN4711" must give 74565 and not 4711: digits inside a text are not picked out, and the serial
// of the identification report is used instead.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConnectionSerial,
    ::testing::Values(SerialCase{"as the simulated controller holds it", nullptr, 74565},
                      SerialCase{"a decimal number", "4711", 4711},
                      SerialCase{"a text serial", "SN4711", 74565}),
    [](const auto& info) {
      // Spaces may not stand in a test name, so only letters and digits are kept: "a decimal
      // number" becomes adecimalnumber. The remaining names must still differ.
      std::string name;
      for (const char* c = info.param.what; *c != 0; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

}  // namespace
}  // namespace LumivaneGUI
