/*
 * Runs the touch interface's background reader against a simulated controller on virtual time. A
 * report pushed into the simulation is picked up by the reader, which raises the new-data event;
 * TouchListener decodes inside that event and stores a copy for the test to wait on. connect()
 * must come first, since it attaches, reads the identifier and starts the reader. The tests also
 * cover how the reader ends: by unplugging, by closing, and by a handler that closes its own
 * interface.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "device/hid/touch_input_reader.h"
#include "sim/touch_script.h"
#include "tests/device/controller/sim_fixture.h"

using namespace std::chrono_literals;

namespace lv_device {
namespace {

using testing::SimController;

// A snapshot of one event. The contacts are copied because the listener decodes every report into
// the same container.
struct Seen {
  platform::TimePoint at{0};
  bool decoded = false;
  std::uint8_t nTotal = 0;
  std::uint16_t timeStamp = 0;
  std::vector<OneTouch> touches;
};

// What a reader of touches does: decode the latest report on each new-data event.
class TouchListener {
 public:
  explicit TouchListener(SimController& s) : s_(s), container_(s.device.nTouchesMax()) {
    // The handler runs on the reader's thread when a report comes from the device, while the test
    // waits on its own thread.
    token_ = s.device.m_HidTouch->add_EventNewData([this](UsbHid::usbHidCommunication&) {
      Seen seen;
      seen.at = platform::clock().now();
      seen.decoded = s_.device.ControllerGetTouches(container_);
      seen.nTotal = container_.nTotal;
      seen.timeStamp = container_.TimeStamp;
      seen.touches.assign(container_.touches.begin(), container_.touches.end());
      {
        // The lock covers only the shared list. The decode above works on container_, which
        // nothing outside the handler touches.
        std::lock_guard lock(mutex_);
        seen_.push_back(std::move(seen));
      }
      cv_.notify_all();
    });
  }
  // Removing the handler keeps a later report from calling into a destroyed listener. It uses the
  // device, so a listener must be declared after its SimController.
  ~TouchListener() { s_.device.m_HidTouch->remove_EventNewData(token_); }

  // Waits on the clock (virtual in these tests) until `n` reports were seen.
  // Short slices: each gives the reader a moment of real time before the
  // virtual clock moves on.
  std::vector<Seen> waitFor(std::size_t n, platform::Duration limit = 2s) {
    auto& clock = platform::clock();
    const auto end = clock.now() + limit;
    std::unique_lock lock(mutex_);
    // On a timeout the loop ends and the shorter list is returned, so callers check the size
    // before they index it.
    while (seen_.size() < n && clock.now() < end) {
      clock.waitFor(lock, cv_, 5ms, [&] { return seen_.size() >= n; });
    }
    return seen_;
  }

 private:
  SimController& s_;
  TouchesContainer container_;
  int token_ = 0;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Seen> seen_;
};

// A failed ASSERT here leaves only this function, and the calling test goes on. The identifier is
// read before the reader starts because the type letter it yields decides how reports are decoded.
void connect(SimController& s) {
  ASSERT_TRUE(s.attach());
  s.device.readDeviceID();
  ASSERT_TRUE(s.device.m_HidTouch->RegisterIF0());
  ASSERT_TRUE(s.device.m_HidTouch->isRegistered());
}

// Lets other threads run for a moment while the clock moves on by `d`.
void settle(platform::Duration d = 10ms) {
  std::mutex m;
  std::condition_variable cv;
  std::unique_lock lock(m);
  // The predicate is never true and nobody else knows the condition variable, so the wait always
  // runs for the full time.
  platform::clock().waitFor(lock, cv, d, [] { return false; });
}

// Waits, on the clock, until the reader has ended by itself.
bool readerEnds(SimController& s) {
  // Gives up after 200 rounds of 10 ms, two seconds of virtual time.
  for (int i = 0; i < 200 && s.device.m_HidTouch->isRegistered(); ++i) settle();
  return !s.device.m_HidTouch->isRegistered();
}

TEST(TouchInputReader, TypeS62ByteReportsArriveDecodedInTimelineOrder) {
  SimController s("S");
  connect(s);
  TouchListener listener(s);
  // Taken before the script starts, because the script's times count from the moment it is played.
  const auto start = s.clock.now();
  sim::playTouchScript(*s.sim_.core, s.sim_.state, 62,
                       {{10ms, {{4, 1000, 2000, true}, {6, 30000, 100, false}}},
                        {30ms, {{4, 1100, 2100, true}}},
                        {55ms, {}}});
  const auto seen = listener.waitFor(3);
  ASSERT_EQ(seen.size(), 3U);
  const platform::Duration due[] = {10ms, 30ms, 55ms};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(seen[i].decoded) << i;
    // Only a lower bound: the reader may pick a report up later than its due time, but never
    // before it.
    EXPECT_GE(seen[i].at - start, due[i]) << i;
  }
  EXPECT_EQ(seen[0].nTotal, 2);
  EXPECT_EQ(seen[0].touches[0].ID, 4);
  EXPECT_TRUE(seen[0].touches[0].tipsw);
  EXPECT_EQ(seen[0].touches[0].xu, 1000);
  EXPECT_EQ(seen[0].touches[0].yu, 2000);
  EXPECT_FLOAT_EQ(seen[0].touches[0].x, 1000.0f / 32767.0f);
  EXPECT_EQ(seen[0].touches[1].ID, 6);
  EXPECT_FALSE(seen[0].touches[1].tipsw);
  EXPECT_EQ(seen[1].nTotal, 1);
  EXPECT_EQ(seen[1].touches[0].xu, 1100);
  // The 62-byte form fills slots by position, so contact 6 was in slot 1 and must not survive a
  // report with one contact.
  EXPECT_EQ(seen[1].touches[1].ID, 0);  // the earlier contact is gone
  EXPECT_EQ(seen[2].nTotal, 0);
  // Holds the size of the last read, not a running sum, which would be 186 after three reports.
  EXPECT_EQ(s.device.m_HidTouch->m_bytesRead.load(), 62u);
}

TEST(TouchInputReader, GenericFormWithContinuationReports) {
  SimController s("Sgen");
  // Has to be set before connect(), whose identification read carries the value to the device.
  // With two contacts per report, the three-contact frame below needs two reports, so two frames
  // give three events.
  s.sim_.state->identity.nTouchPerReport = 2;
  connect(s);
  ASSERT_EQ(s.device.NTouchPerReport(), 2);
  TouchListener listener(s);
  sim::playTouchScript(*s.sim_.core, s.sim_.state,
                       static_cast<std::uint16_t>(s.device.m_HidTouch->getInBufLen()),
                       {{20ms, {{1, 100, 110}, {2, 200, 210}, {3, 32767, 300}}},
                        {40ms, {{5, 500, 510, false}}}});
  const auto seen = listener.waitFor(3);
  ASSERT_EQ(seen.size(), 3U);
  for (const auto& r : seen) EXPECT_TRUE(r.decoded);
  // First report: contacts 1 and 2 and the frame's count.
  EXPECT_EQ(seen[0].nTotal, 3);
  // The frame's time of 20 ms arrives as the report's time stamp.
  EXPECT_EQ(seen[0].timeStamp, 20);
  EXPECT_EQ(seen[0].touches[0].ID, 1);
  EXPECT_EQ(seen[0].touches[1].yu, 210);
  // Continuation: contact 3 in slot 2, its count added.
  EXPECT_EQ(seen[1].nTotal, 4);
  EXPECT_EQ(seen[1].touches[2].ID, 3);
  EXPECT_FLOAT_EQ(seen[1].touches[2].x, 1.0f);
  EXPECT_EQ(seen[1].touches[0].ID, 0);
  // Next frame.
  EXPECT_EQ(seen[2].nTotal, 1);
  EXPECT_EQ(seen[2].timeStamp, 40);
  EXPECT_EQ(seen[2].touches[4].ID, 5);
  EXPECT_FALSE(seen[2].touches[4].tipsw);
}

// A touch interface with a vendor collection beside the digitizer: the
// interface object takes the digitizer collection's own lengths, and only the
// digitizer's reports reach the touch decoder.
TEST(TouchInputReader, OnlyTheDigitizerCollectionsReportsAreTouches) {
  SimController s("Scol");
  connect(s);
  EXPECT_EQ(s.device.m_HidTouch->getInBufLen(), 62);  // the fixed form, not the vendor's 65
  EXPECT_EQ(s.device.m_HidTouch->getFeatureByteLength(), 64);
  EXPECT_EQ(s.device.firmwareId(), 0x13302178u);
  TouchListener listener(s);
  // The vendor collection's report 9 would decode as contact 5 at (0x0101, 0x0101).
  std::vector<std::uint8_t> vendor(65, 0x01);
  // Byte 1 then reads as a status with the tip bit and byte 2 as id 5, so a report that slipped
  // through would show up as a believable touch and not just fail to decode.
  vendor[0] = 0x09;
  vendor[1] = 0x10;
  vendor[2] = 0x05;
  s.sim_.core->pushInput(0, vendor);
  // Pushed after the vendor report, so if that one were let through it would be seen first and the
  // id check below would fail.
  s.sim_.core->pushInput(0, sim::encodeTouch62(std::vector<sim::ScriptedContact>{{3, 700, 800}}));
  const auto seen = listener.waitFor(1);
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_TRUE(seen[0].decoded);
  EXPECT_EQ(seen[0].nTotal, 1);
  EXPECT_EQ(seen[0].touches[0].ID, 3);
  EXPECT_EQ(seen[0].touches[0].xu, 700);
  s.sim_.core->pushInput(0, vendor);
  settle(50ms);
  // Asks for a second report that must not come, so this wait is meant to time out with the list
  // still at one.
  EXPECT_EQ(listener.waitFor(2, 50ms).size(), 1U);
}

TEST(TouchInputReader, UnplugWhileReadingEndsTheThread) {
  SimController s("S");
  connect(s);
  TouchListener listener(s);
  s.sim_.core->pushInput(0, sim::encodeTouch62(std::vector<sim::ScriptedContact>{{1, 10, 10}}));
  ASSERT_EQ(listener.waitFor(1).size(), 1U);
  // The reader has to notice the loss by itself; nothing has asked it to stop yet.
  s.sim_.core->unplug();
  EXPECT_TRUE(readerEnds(s));
  // Still attached as far as the station knows: closing is immediate.
  s.device.m_HidTouch->detachUsbDevice();
  EXPECT_FALSE(s.device.m_HidTouch->RegisterIF0());
  // Back again: a new connection gets a new reader.
  s.sim_.core->plug();
  connect(s);
  s.sim_.core->pushInput(0, sim::encodeTouch62(std::vector<sim::ScriptedContact>{{2, 20, 20}}));
  // The listener stayed registered across the reconnect, so the two are one report from before the
  // unplug and one from after.
  EXPECT_EQ(listener.waitFor(2).size(), 2U);
}

TEST(TouchInputReader, ClosingStopsTheReaderFirst) {
  SimController s("S");
  connect(s);
  TouchListener listener(s);
  s.device.m_HidTouch->detachUsbDevice();
  EXPECT_FALSE(s.device.m_HidTouch->isRegistered());
  EXPECT_FALSE(s.device.m_HidTouch->RidRunning.load());
  // The device is still plugged in and can still send; with the interface closed, no event may
  // follow.
  s.sim_.core->pushInput(0, sim::encodeTouch62(std::vector<sim::ScriptedContact>{{1, 10, 10}}));
  EXPECT_TRUE(listener.waitFor(1, 300ms).empty());
}

TEST(TouchInputReader, AHandlerThatClosesTheInterfaceEndsItsOwnReader) {
  SimController s("S");
  connect(s);
  auto& hid = *s.device.m_HidTouch;
  std::atomic<int> calls{0};
  std::atomic<bool> closed{false};
  // Closing from inside the event happens on the reader's own thread, so detachUsbDevice() cannot
  // wait for that thread to finish. The reader has to end once the handler returns.
  hid.add_EventNewData([&](UsbHid::usbHidCommunication& self) {
    ++calls;
    self.detachUsbDevice();
    closed = true;
  });
  s.sim_.core->pushInput(0, sim::encodeTouch62(std::vector<sim::ScriptedContact>{{1, 10, 10}}));
  // Queued behind the first report so that a reader which went on after the close would raise
  // calls to 2.
  s.sim_.core->pushInput(0, sim::encodeTouch62(std::vector<sim::ScriptedContact>{{2, 10, 10}}));
  for (int i = 0; i < 200 && !closed; ++i) settle();
  ASSERT_TRUE(closed);
  EXPECT_TRUE(readerEnds(s));
  EXPECT_EQ(calls.load(), 1);
  EXPECT_FALSE(hid.isDeviceAttached());
}

TEST(TouchInputReader, RefusedWithoutAReadableTouchInterface) {
  SimController closed("S");
  EXPECT_FALSE(closed.device.m_HidTouch->RegisterIF0());

  SimController s("S");
  auto spec = s.sim_.core->interfaces()[0];
  spec.refuseReadAccess = true;
  // Set before attach() so that the interface is already unreadable when it is opened.
  s.sim_.core->setInterfaceSpec(0, spec);
  ASSERT_TRUE(s.attach());  // feature reports need no read access
  EXPECT_FALSE(s.device.m_HidTouch->RegisterIF0());
  EXPECT_FALSE(s.device.m_HidTouch->isRegistered());
}

TEST(TouchInputReader, ReportsOnlyFromTheControllersOwnIds) {
  SimController s("S");
  connect(s);
  TouchListener listener(s);
  auto& hid = *s.device.m_HidTouch;
  const auto report = sim::encodeTouch62(std::vector<sim::ScriptedContact>{{7, 10, 10}});
  const std::uint16_t vid = s.profile_.usb.vendorId;
  const std::uint16_t pid = s.profile_.usb.productId;
  // Hands the report straight to the interface, past the simulated device. The same bytes are used
  // three times, so the ids alone decide whether the event is raised.
  hid.GetIF0Data(report, static_cast<std::uint16_t>(vid + 1), pid);  // same product, other vendor
  hid.GetIF0Data(report, vid, static_cast<std::uint16_t>(pid + 1));
  EXPECT_TRUE(listener.waitFor(1, 50ms).empty());
  hid.GetIF0Data(report, vid, pid);
  const auto seen = listener.waitFor(1);
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_EQ(seen[0].touches[0].ID, 7);
}

TEST(TouchInputReader, UsbIdsFromTheHardwareId) {
  // Four hex digits must follow both VID_ and PID_, and the parts after them do not matter. The
  // bad strings include a missing product id, a vendor id of two digits and one that is not hex.
  const auto ids = UsbHid::usbIdsOfHardwareId("HID\\VID_29BD&PID_4101&REV_0100&MI_00");
  ASSERT_TRUE(ids);
  EXPECT_EQ(ids->vendorId, 0x29BD);
  EXPECT_EQ(ids->productId, 0x4101);
  for (const char* bad : {"HID\\VID_29BD", "HID\\VID_29&PID_4101", "HID\\VID_XYZW&PID_4101", ""}) {
    EXPECT_FALSE(UsbHid::usbIdsOfHardwareId(bad)) << bad;
  }
}

}  // namespace
}  // namespace lv_device
