#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <chrono>

#include "support/eventually.h"
#include "device/hid/usb_hid_communication.h"
#include "sim_fixture.h"

using namespace std::chrono_literals;
using UsbHid::usbHidCommunication;

namespace {

struct LinkReports : hidtest::SimFixture {
  usbHidCommunication touch{0, 2, 8, 65, 0};
  usbHidCommunication vendor{1, 2, 1531, 65, 0};
  void SetUp() override {
    touch.findDevice(vid(), pid());
    vendor.findDevice(vid(), pid());
    ASSERT_TRUE(touch.isDeviceAttached());
    ASSERT_TRUE(vendor.isDeviceAttached());
  }
  // Returns the first output report from the start of the log, or an empty vector if there is
  // none, so it suits a test that sends a single one.
  std::vector<std::uint8_t> lastOutput() const {
    for (const auto& r : controller->log()) {
      if (r.kind == sim::Controller::LoggedReport::Kind::Output) return r.bytes;
    }
    return {};
  }
};

using testsupport::eventually;

}  // namespace

TEST_F(LinkReports, SendBytesPadsTheOutputReportWithFF) {
  controller->addOutputHandler(0x02, [](int, std::span<const std::uint8_t>) { return true; });
  const std::uint8_t data[] = {0x02, 0x11, 0x22};
  ASSERT_TRUE(touch.send_bytes(data, 3));
  // Three data bytes and five of 0xFF fill the 8-byte output report.
  EXPECT_EQ(lastOutput(), (std::vector<std::uint8_t>{0x02, 0x11, 0x22, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(LinkReports, SendBytesRefusesTooLongOrShortDataAndTakesZero) {
  std::vector<std::uint8_t> nine(9, 1);
  EXPECT_FALSE(touch.send_bytes(nine, 9));      // longer than the output report
  EXPECT_FALSE(touch.send_bytes(nine, 20));     // longer than the data given
  EXPECT_TRUE(touch.send_bytes({}, 0));
  // Refused lengths and the zero count are settled before anything reaches the device.
  EXPECT_TRUE(controller->log().empty());
  controller->refuseReportAt(1);
  // Eight bytes fit, so this failure is the device's refusal passed back to the caller.
  EXPECT_FALSE(touch.send_bytes(nine, 8));
}

TEST_F(LinkReports, SendBytesPausesThreadPeriodAfterEachWrite) {
  touch.ThreadPeriod(2);
  const std::uint8_t data[] = {0x02};
  // Compares a difference, because opening the links in SetUp may already have used virtual time.
  const auto before = clock.slept();
  touch.send_bytes(data, 1);
  EXPECT_EQ(clock.slept() - before, 2ms);
}

TEST_F(LinkReports, ReadBytesCopiesExactlyNAndClearsTheReportId) {
  {
    // The streaming thread is not running here, so the test fills the buffer itself, under the
    // mutex that guards it.
    std::lock_guard g(vendor.inputMutex);
    for (std::size_t i = 0; i < vendor.inputBuffer.size(); ++i) {
      vendor.inputBuffer[i] = static_cast<std::uint8_t>(0x40 + i);
    }
  }
  std::vector<std::uint8_t> dest(10, 0xEE);
  ASSERT_TRUE(vendor.read_bytes(dest, 4));
  EXPECT_EQ(dest, (std::vector<std::uint8_t>{0x40, 0x41, 0x42, 0x43, 0xEE, 0xEE, 0xEE, 0xEE,
                                             0xEE, 0xEE}));
  ASSERT_TRUE(vendor.read_bytes(dest, 2));
  // The first read zeroed byte 0 in the link's buffer, which lets a caller tell a report already
  // read from a new one; the other bytes stay.
  EXPECT_EQ(dest[0], 0x00);  // the same report a second time
  EXPECT_EQ(dest[1], 0x41);
  EXPECT_FALSE(vendor.read_bytes(dest, 66));  // longer than the input report
  EXPECT_FALSE(vendor.read_bytes(dest, 11));  // longer than the destination
  EXPECT_TRUE(vendor.read_bytes(dest, 0));
}

TEST_F(LinkReports, FeatureReadsOfUnknownLengthFailWithoutThrowing) {
  auto spec = controller->interfaces()[0];
  spec.caps.featureReportByteLength = 0;
  controller->setInterfaceSpec(0, spec);
  // The length is picked up during a search, so the changed spec needs a new one.
  touch.findDevice(vid(), pid());
  ASSERT_TRUE(touch.isDeviceAttached());
  // Starts as true so that the call has to set it to false itself.
  bool ok = true;
  EXPECT_TRUE(touch.hid_get_feature(0xF2, ok).empty());
  EXPECT_FALSE(ok);
  const std::vector<std::uint8_t> buffer(64, 0);
  EXPECT_FALSE(touch.hid_set_feature(buffer));
}

TEST_F(LinkReports, FailedFeatureReadKeepsTheIdAndZeros) {
  bool ok = true;
  const auto r = touch.hid_get_feature(0x44, ok);  // no module answers 0x44
  EXPECT_FALSE(ok);
  // Even a failed read returns a full-length report, so callers may index it but must check ok
  // first.
  ASSERT_EQ(r.size(), 64u);
  EXPECT_EQ(r[0], 0x44);
  EXPECT_TRUE(std::all_of(r.begin() + 1, r.end(), [](auto b) { return b == 0; }));
  const std::vector<std::uint8_t> shortBuffer(10, 0xF3);
  // Ten bytes are fewer than the 64-byte feature report, and a short buffer is refused rather than
  // padded.
  EXPECT_FALSE(touch.hid_set_feature(shortBuffer));
}

TEST_F(LinkReports, IndexedStringsAreRawAndFailWhereUnreadable) {
  controller->setIndexedString(129, u"RQX4410");
  bool ok = false;
  const auto s = touch.get_index_string(129, ok);
  EXPECT_TRUE(ok);
  // The text is UTF-16 with the low byte first, so character i starts at byte 2 * i: the final '0'
  // is character 6, at byte 12, and the terminator is at 14.
  EXPECT_EQ(s[0], 'R');
  EXPECT_EQ(s[1], 0);
  EXPECT_EQ(s[12], '0');
  EXPECT_EQ(s[14], 0);
  touch.get_index_string(130, ok);
  EXPECT_FALSE(ok);
}

TEST_F(LinkReports, StreamingRaisesNewDataAndAbordThreadReturnsQuickly) {
  std::atomic<int> reports{0};
  vendor.add_EventNewData([&](usbHidCommunication&) { ++reports; });
  controller->setInputStream(1, 5ms, [] {
    std::vector<std::uint8_t> r(65, 0);
    r[0] = 0x05;
    r[1] = 0x77;
    return r;
  });
  vendor.enableStreaming();
  vendor.enableStreaming();  // a second start does nothing
  ASSERT_TRUE(vendor.threadRunning());
  ASSERT_TRUE(eventually([&] { return reports.load() >= 3; }));
  EXPECT_TRUE(vendor.isActive(true));
  std::vector<std::uint8_t> dest(2);
  ASSERT_TRUE(vendor.read_bytes(dest, 2));
  EXPECT_EQ(dest[1], 0x77);

  const auto start = std::chrono::steady_clock::now();
  vendor.AbordThread();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 250ms);
  EXPECT_FALSE(vendor.threadRunning());
  // The thread has ended by now, so this count is final.
  const int after = reports.load();
  // One virtual second is room for 200 more reports at 5 ms each; none may be raised.
  clock.sleep(1s);
  EXPECT_EQ(reports.load(), after);
  vendor.enableStreaming();  // may start again
  EXPECT_TRUE(vendor.threadRunning());
}

TEST_F(LinkReports, SilentInterfaceNeverRaisesNewData) {
  std::atomic<int> reports{0};
  vendor.add_EventNewData([&](usbHidCommunication&) { ++reports; });
  vendor.enableStreaming();
  // Many 200 ms read windows pass in virtual time, however slowly the thread runs.
  EXPECT_TRUE(eventually([&] { return clock.now() > 400ms; }));
  vendor.AbordThread();
  EXPECT_EQ(reports.load(), 0);
  // A running thread alone does not make the link active; no report ever came.
  EXPECT_FALSE(vendor.isActive());
}

TEST_F(LinkReports, UnplugWhileStreamingEndsCleanlyWithoutSpinning) {
  std::atomic<int> reports{0};
  vendor.add_EventNewData([&](usbHidCommunication&) { ++reports; });
  controller->setInputStream(1, 5ms, [] { return std::vector<std::uint8_t>(65, 0x05); });
  vendor.enableStreaming();
  ASSERT_TRUE(eventually([&] { return reports.load() >= 1; }));
  controller->unplug();
  const auto virtualAtUnplug = clock.now();
  // Failed reads wait between tries: virtual time moves in whole read windows,
  // however slowly the thread runs (a spinning thread would never move it).
  EXPECT_TRUE(eventually([&] { return clock.now() - virtualAtUnplug >= 200ms; }));
  const auto start = std::chrono::steady_clock::now();
  vendor.detachUsbDevice();  // stops the thread first
  EXPECT_LT(std::chrono::steady_clock::now() - start, 250ms);
  EXPECT_FALSE(vendor.threadRunning());
  EXPECT_FALSE(vendor.isDeviceAttached());
  const std::uint8_t data[] = {0x02};
  EXPECT_FALSE(vendor.send_bytes(data, 1));
}

TEST_F(LinkReports, RemovalNoticeReachesTheRegisteredForm) {
  std::vector<hid::Notice> seen;
  // Registered before the unplug, since the removal is announced during that call: the checks
  // follow at once, without waiting.
  touch.requestDeviceNotificationsToForm([&](const hid::Notice& n) { seen.push_back(n); });
  controller->unplug();
  // Must be fatal, because front() on an empty vector is undefined.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().kind, hid::NoticeKind::Removal);
  EXPECT_EQ(seen.front().path, touch.devicePath);
}
