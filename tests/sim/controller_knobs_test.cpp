/*
 * Tries the settings that make the simulated controller slow, stalled, unplugged or unwilling, and
 * checks how the station's HID code reports each one. The fixture connects a real
 * usbHidCommunication to a simulated host and a virtual clock, so delays are exact and cost no
 * real time. Handlers added to the controller supply the data and decide which reports are taken.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "device/hid/usb_hid_communication.h"
#include "platform/virtual_clock.h"
#include "sim/host.h"

using namespace std::chrono_literals;

namespace {

// The clock and the host are installed by members declared before touch, so both are in place when
// SetUp looks for the device.
struct Knobs : ::testing::Test {
  platform::VirtualClock clock;
  platform::ScopedClock useClock{clock};
  std::shared_ptr<sim::Controller> controller = std::make_shared<sim::Controller>();
  sim::Host host{controller};
  hid::ScopedHost useHost{host};
  UsbHid::usbHidCommunication touch{0, 2, 8, 65, 0};
  // The 0xEE filling differs from the handler's 0x11, so bytes that were never written can be
  // recognised.
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(100, 0xEE);

  void SetUp() override {
    controller->addTransportReadHandler(0x64, [](const sim::TransportRead& r) {
      return std::optional(std::vector<std::uint8_t>(r.count, 0x11));
    });
    touch.findDevice(controller->profile().vendorId, controller->profile().productId);
    ASSERT_TRUE(touch.isDeviceAttached());
  }
};

}  // namespace

TEST_F(Knobs, LatencyIsPaidOnTheClockForEachReport) {
  controller->setLatency(2ms);
  const auto before = clock.now();
  const auto wireBefore = controller->wireUse();
  const auto sleptBefore = clock.slept();
  ASSERT_TRUE(touch.receive_feature_report(0x64, buffer, 100));  // request + 2 chunks
  EXPECT_EQ(clock.now() - before, 6ms);
  // The wire's share of the time is told apart from the station's own pauses.
  EXPECT_EQ(controller->wireUse().reports - wireBefore.reports, 3u);
  EXPECT_EQ(controller->wireUse().time - wireBefore.time, 6ms);
  // Equal to the wire time, so this exchange adds no pause of the station's own.
  EXPECT_EQ(clock.slept() - sleptBefore, 6ms);
}

TEST_F(Knobs, StalledControllerFailsEachReportAfterTheStallTime) {
  controller->setStalled(true);
  const auto before = clock.now();
  EXPECT_FALSE(touch.receive_feature_report(0x64, buffer, 100));
  // A full read takes three reports, yet only one stall time passes: the exchange gives up at the
  // first report that fails.
  EXPECT_EQ(clock.now() - before, sim::Controller::kStallTime);
  controller->setStalled(false);
  EXPECT_TRUE(touch.receive_feature_report(0x64, buffer, 100));
}

TEST_F(Knobs, UnplugAtAChosenReportEndsTheExchangeAndTheHandles) {
  // Report 1 is the request and report 2 the first chunk, so the device vanishes after the read
  // was accepted but before any data came. The buffer must then still hold its filling.
  controller->unplugAtReport(2);
  EXPECT_FALSE(touch.receive_feature_report(0x64, buffer, 100));
  EXPECT_FALSE(controller->present());
  EXPECT_FALSE(touch.receive_feature_report(0x64, buffer, 100));
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](auto b) { return b == 0xEE; }));
  controller->plug();
  // Plugging in again does not revive the old handles, so the device has to be found anew.
  touch.findDevice(controller->profile().vendorId, controller->profile().productId);
  EXPECT_TRUE(touch.receive_feature_report(0x64, buffer, 100));
}

TEST_F(Knobs, RefusedReportIdAndUnarmedChunkReadsFail) {
  controller->refuseReportId(0x06);
  EXPECT_FALSE(touch.receive_feature_report(0x64, buffer, 10));
  // Lifts the refusal, so the failure below can come only from the missing read request.
  controller->refuseReportId(0x06, false);
  // Starts as true so that the call itself has to clear it.
  bool ok = true;
  touch.hid_get_feature(0x07, ok, 64);  // no read armed
  EXPECT_FALSE(ok);
}

TEST_F(Knobs, ModulesAnswerTheirOwnFeatureReports) {
  // The pair holds a get handler and a set handler. Interface 0 gives 0x30 + 0 = 0x30, and the
  // null second entry makes a set fail.
  controller->addFeatureHandler(0xF2, {[](int iface, std::span<std::uint8_t> r) {
                                          r[1] = static_cast<std::uint8_t>(0x30 + iface);
                                          return true;
                                        },
                                        nullptr});
  bool ok = false;
  const auto r = touch.hid_get_feature(0xF2, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(r[1], 0x30);
  std::vector<std::uint8_t> set(64, 0);
  set[0] = 0xF2;
  EXPECT_FALSE(touch.hid_set_feature(set));  // no set handler: refused
}

TEST_F(Knobs, AnOutputReportThatNoHandlerTakesIsRefused) {
  const std::vector<std::uint8_t> report{0x04, 0x00, 0x10, 0x00};
  EXPECT_FALSE(touch.send_bytes(report, 4)) << "no handler: the controller does not take it";
  controller->addOutputHandler(0x04, [](int, std::span<const std::uint8_t>) { return true; });
  EXPECT_TRUE(touch.send_bytes(report, 4));
  // An interface-wide handler takes every report of its interface, whatever byte 0 holds.
  int taken = 0;
  controller->setInterfaceOutputHandler(0, [&taken](int, std::span<const std::uint8_t>) { return ++taken > 0; });
  // No handler was added for 0x99, so only the interface-wide one can take this report.
  EXPECT_TRUE(touch.send_bytes(std::vector<std::uint8_t>{0x99}, 1));
  EXPECT_EQ(taken, 1);
}
