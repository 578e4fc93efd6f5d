// Every simulated profile on the demo station's configuration files: the
// connection pass either reaches the identity display or stops with its own
// message, never for want of a configuration file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "platform/hid/host.h"
#include "platform/keys.h"
#include "platform/virtual_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "tests/ui_core/recording_connection_window.h"
#include "ui/core/controller_connection.h"
#include "ui/core/device_parameters.h"
#include "support/simulated_station.h"

namespace LumivaneGUI {
namespace {

namespace fs = std::filesystem;

// A null message means that no box may open during the pass.
struct ProfileCase {
  const char* profile;
  bool connects;
  const char* console;  // the console text the pass ends with
  const char* message;  // the one message box, or none
};

class DemoStation : public ::testing::TestWithParam<ProfileCase> {
 protected:
  // With the default options the copy creates conf and takes the files directly in it, but not
  // subfolders.
  void SetUp() override { fs::copy(kSource / "data/conf", dir / "conf"); }

  // Must stay above keys, whose initializer reads the path; members are initialized in the order
  // they are declared.
  const fs::path kSource = LV_SOURCE_DIR;
  platform::Keys keys = platform::Keys::fromFile(kSource / "data/keys.ini");
  platform::ScopedKeys scopedKeys{keys};
  platform::VirtualClock clock;
  platform::ScopedClock scopedClock{clock};
  ScriptedUi ui;
  platform::ScopedUi scopedUi{ui};
  TempDir dir;
};

TEST_P(DemoStation, ProfileReachesTheIdentityOrStopsWithItsMessage) {
  const ProfileCase c = GetParam();
  std::vector<std::string> shown;
  // Collects the text of each box in order of appearance. The hook is set before the station is
  // made, so nothing shown later in the test escapes it.
  ui.onShow([&shown](const ScriptedUi::Shown& s) { shown.push_back(s.text); });
  SimulatedStation station = *makeSimulatedStation(c.profile);
  hid::ScopedHost scopedHost{*station.host};
  lv_device::LumivaneDevice device;
  DeviceParameters loader{device};
  RecordingWindow window;
  ConnectionSettings settings;
  settings.programFolder = dir.path();
  settings.makerVid1 = 0x29BD;  // the simulated controller's demo vendor id
  ControllerConnection connection(device, loader, window, settings);

  EXPECT_EQ(connection.CheckDeviceConnect(), c.connects);
  // The identity is displayed exactly once on a good connection and not at all on a failed one.
  EXPECT_EQ(window.identities, c.connects ? 1 : 0);
  EXPECT_EQ(window.console, c.console);
  if (c.message == nullptr) {
    // The streamed shown.front() is evaluated only when the check fails, and then the list holds
    // at least one text.
    EXPECT_TRUE(shown.empty()) << shown.front();
  } else {
    // Comparing whole lists also fails on a second box, not just on a wrong text.
    EXPECT_EQ(shown, std::vector<std::string>{c.message});
  }
}

constexpr const char* kGood = "\r\nYou have connected a good device !";

// Lets a failure report name the profile instead of printing the bytes of the row. It must stand
// in the namespace of ProfileCase to be found.
void PrintTo(const ProfileCase& c, std::ostream* out) { *out << c.profile; }

// Texts are compared character by character, spelling and line breaks included, so a change to a
// message in the program needs the same change here. The profile names serve directly as test
// names and may therefore hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Profiles, DemoStation,
    ::testing::Values(
        ProfileCase{"S", true, kGood, nullptr}, ProfileCase{"Sgen", true, kGood, nullptr},
        ProfileCase{"S8", true, kGood, nullptr}, ProfileCase{"S270", true, kGood, nullptr},
        ProfileCase{"S2", true, kGood, nullptr}, ProfileCase{"T", true, kGood, nullptr},
        ProfileCase{"T1313", true, kGood, nullptr}, ProfileCase{"T1321", true, kGood, nullptr},
        ProfileCase{"U", true, kGood, nullptr}, ProfileCase{"R", true, kGood, nullptr},
        ProfileCase{"X", true, kGood, nullptr}, ProfileCase{"recovery", true, kGood, nullptr},
        ProfileCase{"refused", false, "\r\nWarning: can't find the device !",
                    "Detected an unknown device, please plugin the right one !"},
        ProfileCase{"sleeping", false,
                    "\r\nYou have connected an unkown device, please plug in the lumivane device. Thank you.",
                    "The lumivane device could be sleeping. Click OK and wake it up in touching the touch "
                    "panel. Thank you."}),
    [](const auto& info) { return std::string(info.param.profile); });

}  // namespace
}  // namespace LumivaneGUI
