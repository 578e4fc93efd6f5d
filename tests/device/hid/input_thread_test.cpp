// The streaming input thread against a device that, like hidraw, leaves the
// read buffer untouched past the bytes a report brought.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "support/eventually.h"
#include "device/hid/usb_hid_communication.h"
#include "platform/virtual_clock.h"

using namespace std::chrono_literals;

namespace {

// Shared by the test, which adds reports, and the device, which takes them on the streaming
// thread; the mutex guards the deque.
struct Queue {
  std::mutex mutex;
  std::deque<std::vector<std::uint8_t>> reports;
};

// Plays back queued reports. Feature, output and string calls just fail, since the test needs none
// of them.
class TailKeepingDevice final : public hid::Device {
 public:
  explicit TailKeepingDevice(std::shared_ptr<Queue> q) : queue_(std::move(q)) {}
  std::optional<hid::Capabilities> capabilities() override { return hid::Capabilities{8, 8, 8}; }
  bool getFeature(std::span<std::uint8_t>) override { return false; }
  bool setFeature(std::span<const std::uint8_t>) override { return false; }
  hid::ReadResult readInput(std::span<std::uint8_t> report, platform::Duration) override {
    {
      std::lock_guard guard(queue_->mutex);
      if (!queue_->reports.empty()) {
        const auto r = std::move(queue_->reports.front());
        queue_->reports.pop_front();
        // Copies just the bytes the report has and leaves the rest of the span as it was.
        // std::copy does not check the target, so a queued report must not be longer than the read
        // buffer.
        std::copy(r.begin(), r.end(), report.begin());
        // An empty report comes back as Ok with a count of 0, which is distinct from a timeout.
        return {hid::ReadStatus::Ok, r.size()};
      }
    }
    // Sleeps after the lock is released, so the test can add reports meanwhile, and keeps an idle
    // reader from spinning.
    std::this_thread::sleep_for(1ms);
    return {hid::ReadStatus::TimedOut, 0};
  }
  bool writeOutput(std::span<const std::uint8_t>, platform::Duration) override { return false; }
  bool manufacturerString(std::span<std::uint8_t, hid::kManufacturerStringBytes>) override {
    return false;
  }
  bool indexedString(std::uint8_t, std::span<std::uint8_t, hid::kIndexedStringBytes>) override {
    return false;
  }
  // A read lasts no longer than its short sleep, so there is nothing to interrupt.
  void cancelIo() override {}

 private:
  std::shared_ptr<Queue> queue_;
};

class OneInterfaceHost final : public hid::Host {
 public:
  // Each opened device shares this queue and keeps it alive.
  std::shared_ptr<Queue> queue = std::make_shared<Queue>();
  std::vector<hid::InterfaceInfo> enumerate() override {
    // The MI_01 mark makes this an interface that rule 1, used by the test's link, accepts.
    return {{"fake0", "HID\\VID_29BD&PID_4101&MI_01", "usb-1"}};
  }
  std::unique_ptr<hid::Device> open(const std::string&, hid::Access) override {
    return std::make_unique<TailKeepingDevice>(queue);
  }
  hid::NoticeSubscription subscribe(hid::NoticeHandler) override { return {}; }
};

using testsupport::eventually;

}  // namespace

TEST(InputThread, ShortOrEmptyReportDoesNotPassOnTheTailOfTheOneBefore) {
  platform::VirtualClock clock;
  platform::ScopedClock useClock{clock};
  OneInterfaceHost host;
  hid::ScopedHost useHost{host};
  UsbHid::usbHidCommunication vendor{1, 2, 8, 8, 0};
  vendor.findDevice(0x29BD, 0x4101);
  ASSERT_TRUE(vendor.isDeviceAttached());
  std::atomic<int> reports{0};
  vendor.add_EventNewData([&](UsbHid::usbHidCommunication&) { ++reports; });
  {
    std::lock_guard guard(host.queue->mutex);
    // A full report, an empty one and a two-byte one, queued before streaming starts so that their
    // order is fixed.
    host.queue->reports.push_back({0x05, 1, 2, 3, 4, 5, 6, 7});
    host.queue->reports.push_back({});
    host.queue->reports.push_back({0x05, 9});
  }
  vendor.enableStreaming();
  // Reports are taken in order, so the second event means that the two-byte report has been
  // handled.
  ASSERT_TRUE(eventually([&] { return reports.load() >= 2; }));
  vendor.AbordThread();
  EXPECT_EQ(reports.load(), 2);  // the empty read is no report
  std::vector<std::uint8_t> dest(8);
  ASSERT_TRUE(vendor.read_bytes(dest, 8));
  // Without clearing, positions 2 to 7 would still hold 2, 3, 4, 5, 6, 7 from the first report.
  EXPECT_EQ(dest, (std::vector<std::uint8_t>{0x05, 9, 0, 0, 0, 0, 0, 0}));
}
