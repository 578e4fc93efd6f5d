/*
 * Checks how a setting's text chooses the HID host and how a latency text becomes a delay per
 * report. The first tests pass the texts in directly; the later ones set LUMIVANE_HID, build the
 * host from the environment and run the device's own search and identification on it. Tests that
 * talk to a controller install a virtual clock before making the host, and put the host in place
 * before making the object that searches. These objects are locals, destroyed in reverse order, so
 * the searching object goes before the host it works on.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "device/controller/lumivane_device.h"
#include "device/hid/usb_hid_communication.h"
#include "platform/virtual_clock.h"
#include "sim/host.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_ui.h"
#include "app/hid_host_selection.h"

using LumivaneGUI::HidHostSelectionError;
using LumivaneGUI::makeHostFromSetting;

TEST(HidHostSelection, SimValuesGiveTheSimulatedHost) {
  for (const char* value : {"sim", "sim:S", "sim:T", "sim:S2"}) {
    const auto host = makeHostFromSetting(value);
    ASSERT_TRUE(host) << value;
    // The factory's return type does not tell which host it made, so the cast does: non-null means
    // simulated.
    EXPECT_NE(dynamic_cast<sim::Host*>(host.get()), nullptr) << value;
    EXPECT_EQ(host->enumerate().size(), 2u) << value;
  }
}

// An empty optional stands for the unset variable, which is a different case from an empty text.
TEST(HidHostSelection, UnsetOrHidrawGiveTheRealHost) {
  for (const std::optional<std::string_view> value :
       {std::optional<std::string_view>{}, std::optional<std::string_view>{"hidraw"}}) {
    const auto host = makeHostFromSetting(value);
    ASSERT_TRUE(host);
    // What a real host lists depends on the machine running the test, so its kind is checked and
    // its devices are not.
    EXPECT_EQ(dynamic_cast<sim::Host*>(host.get()), nullptr);
  }
}

// The values are near misses: a longer word, a missing profile, an unknown profile, and the right
// word in the wrong case. A mistyped setting must throw and not quietly choose a host.
TEST(HidHostSelection, AnythingElseIsAClearErrorNotTheSimulator) {
  for (const char* value : {"simulator", "sim:", "sim:Q", "HIDRAW", "usb"}) {
    try {
      makeHostFromSetting(value);
      // Reached when nothing was thrown; without it a value wrongly accepted would pass unnoticed.
      ADD_FAILURE() << value << " was taken";
    } catch (const HidHostSelectionError& e) {
      EXPECT_NE(std::string(e.what()).find("LUMIVANE_HID="), std::string::npos);
    }
  }
}

struct LatencyCase {
  const char* value;
  // Nanoseconds hold fractions of a millisecond exactly: "2.25" must give 2,250,000 of them, with
  // no rounding allowed for.
  std::chrono::nanoseconds perReport;
};

class ReportLatencySetting : public ::testing::TestWithParam<LatencyCase> {};

TEST_P(ReportLatencySetting, IsMillisecondsPerReport) {
  EXPECT_EQ(LumivaneGUI::reportLatencyFromSetting(GetParam().value), GetParam().perReport);
}

// GoogleTest finds this by the argument's type and prints the value with it; otherwise a failure
// would show the struct's raw bytes.
void PrintTo(const LatencyCase& c, std::ostream* out) { *out << c.value << " ms"; }

INSTANTIATE_TEST_SUITE_P(Values, ReportLatencySetting,
                         ::testing::Values(LatencyCase{"0", std::chrono::nanoseconds(0)},
                                           LatencyCase{"1", std::chrono::milliseconds(1)},
                                           LatencyCase{"0.5", std::chrono::microseconds(500)},
                                           LatencyCase{"2.25", std::chrono::microseconds(2250)},
                                           LatencyCase{"1000", std::chrono::seconds(1)}),
                         [](const auto& info) {
                           std::string name = std::string("ms") + info.param.value;
                           // GoogleTest takes just letters, digits and underscores in these names,
                           // so "0.5" becomes "ms0_5".
                           for (char& ch : name)
                             if (ch == '.') ch = '_';
                           return name;
                         });

TEST(ReportLatencySetting, AnythingElseIsAClearErrorNamingTheValue) {
  // "-1" and "1000.5" lie just outside the range of the accepted cases, 0 to 1000. Others, such as
  // " 1", "1e3", "nan", "inf" and "0x10", are forms strtod would read, so a parser resting on it
  // alone would fail here.
  for (const char* value : {"", "-1", "1000.5", "abc", "1ms", " 1", "1e3", "nan", "inf", "0x10"}) {
    try {
      LumivaneGUI::reportLatencyFromSetting(value);
      ADD_FAILURE() << "'" << value << "' was taken";
    } catch (const HidHostSelectionError& e) {
      // The value is expected between the equals sign and " is not", so even the empty text has a
      // definite message: "LUMIVANE_SIM_REPORT_MS= is not".
      EXPECT_NE(std::string(e.what()).find(std::string("LUMIVANE_SIM_REPORT_MS=") + value + " is not"),
                std::string::npos)
          << e.what();
    }
  }
}

TEST(ReportLatencySetting, TheSimulatedControllerPaysItOnTheClockForEachReport) {
  platform::VirtualClock clock;
  platform::ScopedClock useClock(clock);
  // The second argument is the latency text, here 2.5 ms for each report.
  const auto host = makeHostFromSetting("sim", "2.5");
  hid::ScopedHost useHost(*host);
  UsbHid::usbHidCommunication touch(0, 2, 8, 65, 0);
  touch.findDevice(0x29BD, 0x4101);
  ASSERT_TRUE(touch.isDeviceAttached());
  // Taken after the search, so that time spent finding the device is not counted. The single
  // feature request that follows must then advance the clock by exactly 2.5 ms, or 2500
  // microseconds; the virtual clock makes an exact comparison possible.
  const auto before = clock.now();
  bool answered = false;
  touch.hid_get_feature(0xF3, answered);  // the wake probe, which a type S controller answers
  ASSERT_TRUE(answered);
  EXPECT_EQ(clock.now() - before, std::chrono::microseconds(2500));
}

// The latency text is judged only where it is used: the same "fast" that throws for the simulator
// is passed over for the real host.
TEST(ReportLatencySetting, ABadValueStopsTheSimulatedStationButNotARealOne) {
  EXPECT_THROW(makeHostFromSetting("sim", "fast"), HidHostSelectionError);
  EXPECT_NO_THROW(makeHostFromSetting("hidraw", "fast"));
}

namespace {

// One row of the profile table: the setting, the USB ids to search for, and what identification
// must then report. The device count has a default, so a row names it just when it differs, as
// "sim:Scol" does with 3.
struct EnvironmentCase {
  const char* value;
  std::uint16_t vendorId;
  std::uint16_t productId;
  std::uint32_t firmwareId;
  const char* letter;
  std::uint8_t protocol;
  std::int32_t touchInputLength;
  std::size_t devices = 2;  // what the search sees
};

class HostFromEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

// The station's own search and identification find the profile's controller
// on the host the environment chose.
TEST_P(HostFromEnvironment, EnumeratesAndIdentifiesTheProfile) {
  const auto& c = GetParam();
  platform::VirtualClock clock;
  platform::ScopedClock useClock(clock);
  ScriptedUi ui;
  platform::ScopedUi useUi(ui);
  // Has to be set before makeHostFromEnvironment runs, which takes its choice from the
  // environment.
  ScopedEnv variable("LUMIVANE_HID", c.value);
  const auto host = LumivaneGUI::makeHostFromEnvironment();
  ASSERT_TRUE(host);
  hid::ScopedHost useHost(*host);
  EXPECT_EQ(host->enumerate().size(), c.devices);

  lv_device::LumivaneDevice device;
  // The ids go into the device's parameters as well as into the search; they come from the row
  // because the recovery profile has its own pair.
  device.m_Parameters.setMyUsbVid(c.vendorId);
  device.m_Parameters.setMyUsbPid(c.productId);
  device.m_HidTouch->findDevice(c.vendorId, c.productId);
  ASSERT_TRUE(device.m_HidTouch->isDeviceAttached());
  device.readDeviceID();
  EXPECT_EQ(device.firmwareId(), c.firmwareId);
  EXPECT_EQ(device.m_HidTouch->getInBufLen(), c.touchInputLength);
  // The refused profile expects this id, and for it the controller type and protocol are not
  // compared; the empty letter and the 0 in its row are fillers.
  if (c.firmwareId != 0xFFFFFFFF) {
    EXPECT_EQ(device.ControllerType(), c.letter);
    EXPECT_EQ(device.ProtocolVersion(), c.protocol);
  }
  // Identification has to finish without a message to the operator in every row, the refused and
  // recovery profiles included.
  EXPECT_TRUE(ui.messages().empty());
}

void PrintTo(const EnvironmentCase& c, std::ostream* out) { *out << c.value; }

INSTANTIATE_TEST_SUITE_P(
    Profiles, HostFromEnvironment,
    ::testing::Values(EnvironmentCase{"sim", 0x29BD, 0x4101, 0x13302178, "S", 1, 62},
                      EnvironmentCase{"sim:S", 0x29BD, 0x4101, 0x13302178, "S", 1, 62},
                      EnvironmentCase{"sim:Sgen", 0x29BD, 0x4101, 0x13302178, "S", 1, 65},
                      // Two collections on the touch interface, the second the digitizer.
                      EnvironmentCase{"sim:Scol", 0x29BD, 0x4101, 0x13302178, "S", 1, 62, 3},
                      EnvironmentCase{"sim:S8", 0x29BD, 0x4101, 0x1330833C, "S", 1, 65},
                      EnvironmentCase{"sim:S270", 0x29BD, 0x4101, 0x13302178, "S", 1, 65},
                      EnvironmentCase{"sim:S2", 0x29BD, 0x4101, 0x25012345, "S", 2, 65},
                      EnvironmentCase{"sim:T", 0x29BD, 0x4101, 0x13221066, "T", 1, 65},
                      EnvironmentCase{"sim:T1313", 0x29BD, 0x4101, 0x13131400, "T", 1, 65},
                      EnvironmentCase{"sim:U", 0x29BD, 0x4101, 0x13303200, "U", 1, 65},
                      EnvironmentCase{"sim:R", 0x29BD, 0x4101, 0xFFFF1234, "R", 1, 65},
                      EnvironmentCase{"sim:X", 0x29BD, 0x4101, 0x13305200, "X", 1, 65},
                      EnvironmentCase{"sim:recovery", 0xFFFF, 0x0001, 0, "X", 1, 65},
                      EnvironmentCase{"sim:refused", 0x29BD, 0x4101, 0xFFFFFFFF, "", 0, 65}),
    [](const auto& info) {
      std::string name = info.param.value;
      for (char& ch : name) {
        // A colon is not allowed in a test name: "sim:S8" becomes "sim_S8".
        if (ch == ':') ch = '_';
      }
      return name;
    });

// The table expects firmware id 0 for this profile, yet the check has to return 1 and the version
// text has to be there. The ids 0xFFFF and 0x0001 must be used for both the parameters and the
// search, since this controller is listed under them.
TEST(HostFromEnvironment, RecoveryProfilePassesTheCheckAsTheBootLoader) {
  platform::VirtualClock clock;
  platform::ScopedClock useClock(clock);
  ScriptedUi ui;
  platform::ScopedUi useUi(ui);
  ScopedEnv variable("LUMIVANE_HID", "sim:recovery");
  const auto host = LumivaneGUI::makeHostFromEnvironment();
  hid::ScopedHost useHost(*host);
  lv_device::LumivaneDevice device;
  device.m_Parameters.setMyUsbVid(0xFFFF);
  device.m_Parameters.setMyUsbPid(0x0001);
  device.m_HidTouch->findDevice(0xFFFF, 0x0001);
  ASSERT_TRUE(device.m_HidTouch->isDeviceAttached());
  device.readDeviceID();
  EXPECT_EQ(device.Vnd_Check_HashCode(), 1);
  EXPECT_EQ(device.fwIdString(), "I1.3.30 (r4094)");
}

TEST(HostFromEnvironment, SleepingProfileAnswersNothingAndTheOperatorIsAsked) {
  platform::VirtualClock clock;
  platform::ScopedClock useClock(clock);
  ScriptedUi ui;
  platform::ScopedUi useUi(ui);
  ScopedEnv variable("LUMIVANE_HID", "sim:sleeping");
  const auto host = LumivaneGUI::makeHostFromEnvironment();
  hid::ScopedHost useHost(*host);
  lv_device::LumivaneDevice device;
  device.m_HidTouch->findDevice(0x29BD, 0x4101);
  // The sleeping controller is still listed, so the search succeeds; the silence shows first in
  // readDeviceID.
  ASSERT_TRUE(device.m_HidTouch->isDeviceAttached());
  device.readDeviceID();
  // The recovery profile reports id 0 as well, but without a message; the one message required
  // below is what sets a silent controller apart.
  EXPECT_EQ(device.firmwareId(), 0u);
  // An assertion and not an expectation, because the next line reads the first message and must
  // not run on an empty list.
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Lumivane GUI Message");
}

// "Device not found !" needs a station with nothing plugged in.
TEST(HostFromEnvironment, NoneIsASimulatedHostWithoutAController) {
  // This value is neither an error nor the real host: a simulated host is made, and its device
  // list is empty.
  ScopedEnv variable("LUMIVANE_HID", "sim:none");
  const auto host = LumivaneGUI::makeHostFromEnvironment();
  ASSERT_TRUE(host);
  EXPECT_NE(dynamic_cast<sim::Host*>(host.get()), nullptr);
  EXPECT_TRUE(host->enumerate().empty());
  hid::ScopedHost useHost(*host);
  UsbHid::usbHidCommunication touch(0, 2, 8, 65, 0);
  // The search must come back normally with nothing found and leave the object unattached.
  touch.findDevice(0x29BD, 0x4101);
  EXPECT_FALSE(touch.isDeviceAttached());
}

}  // namespace
