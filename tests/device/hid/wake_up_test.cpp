/*
 * Runs usbHidCommunication's wake-up against a simulated controller that is awake, wakes on a
 * retry, wakes on a probe or never wakes. SetUp attaches the device and adds two handlers that
 * count the start and stop events, so a test only picks a behaviour and calls WakeUp_Device.
 * Waiting happens on the virtual clock, so elapsed time can be compared exactly.
 * ManufacturerTextRules feeds manufacturerText bytes of its own.
 */
#include <gtest/gtest.h>

#include "device/hid/usb_hid_communication.h"
#include "sim_fixture.h"

using namespace std::chrono_literals;
using UsbHid::usbHidCommunication;

namespace {

struct WakeUp : hidtest::SimFixture {
  usbHidCommunication touch{0, 2, 8, 65, 0};
  int started = 0;
  int stopped = 0;
  void SetUp() override {
    touch.findDevice(vid(), pid());
    ASSERT_TRUE(touch.isDeviceAttached());
    touch.add_EventStartWakingUp([this](usbHidCommunication&) { ++started; });
    touch.add_EventStopWakingUp([this](usbHidCommunication&) { ++stopped; });
  }
  int probes() const {
    int n = 0;
    // Adds 1 for a report that begins F3 04; the indexing relies on the logged reports holding at
    // least those two bytes.
    for (const auto& r : sentFeatures()) n += r[0] == 0xF3 && r[1] == 4;
    return n;
  }
};

}  // namespace

TEST_F(WakeUp, AwakeControllerAnswersWithoutEvents) {
  EXPECT_TRUE(touch.WakeUp_Device());
  EXPECT_EQ(started, 0);
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(probes(), 0);
}

TEST_F(WakeUp, ControllerWakingOnTheStringRetryNeedsNoProbe) {
  controller->setWakeBehaviour(sim::WakeBehaviour::WakesOnRetry);
  EXPECT_TRUE(touch.WakeUp_Device());
  EXPECT_EQ(started, 1);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(probes(), 0);
}

TEST_F(WakeUp, AsleepControllerWakesOnTheProbe) {
  controller->setWakeBehaviour(sim::WakeBehaviour::WakesOnProbe);
  const auto before = clock.now();
  EXPECT_TRUE(touch.WakeUp_Device());
  EXPECT_EQ(started, 1);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(probes(), 1);
  EXPECT_EQ(clock.now() - before, 10ms);
  EXPECT_TRUE(controller->awake());
}

TEST_F(WakeUp, NeverWakingControllerGivesFalseAfterTwoRounds) {
  controller->setWakeBehaviour(sim::WakeBehaviour::NeverWakes);
  int pumps = 0;
  touch.messagePump = [&] { ++pumps; };
  const auto before = clock.now();
  EXPECT_FALSE(touch.WakeUp_Device());
  EXPECT_EQ(started, 1);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(probes(), 2);
  EXPECT_EQ(pumps, 4);
  // 420 ms in all, against 10 ms when the first probe wakes the controller.
  EXPECT_EQ(clock.now() - before, 2 * (10ms + 200ms));
}

TEST_F(WakeUp, ManufacturerTextRules) {
  const auto text = [](std::initializer_list<std::uint8_t> bytes) {
    std::vector<std::uint8_t> b(bytes);
    b.resize(128, 0);
    return UsbHid::manufacturerText(b);
  };
  // The zero pair ends the text, so 'x' is not reached.
  EXPECT_EQ(text({'L', 0, 'v', 0, 0, 0, 'x', 0}), "Lv");
  EXPECT_EQ(text({'L', 0, 0x00, 0x01}), "");   // U+0100 is outside the range
  EXPECT_EQ(text({0xE9, 0x00}), "\xE9");
  std::vector<std::uint8_t> full(128, 'a');
  for (std::size_t i = 1; i < full.size(); i += 2) full[i] = 0;
  // 128 bytes without a zero pair give 64 characters: the buffer's end also ends the text.
  EXPECT_EQ(UsbHid::manufacturerText(full).size(), 64u);
}
