#include "ui/core/reboot_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ui/core/process_flags.h"

namespace LumivaneGUI {
namespace {

// The VID and PID in this name must agree with searchVid() and searchPid() of FakeWindow, 0x29BD
// and 0x4101; otherwise the controller removal tests would exercise a foreign device.
constexpr const char* kControllerName = "HID\\VID_29BD&PID_4101&REV_0100&MI_00";
constexpr const char* kOtherName = "HID\\VID_046D&PID_C52B&MI_00";

class FakeWindow : public DeviceChangeWindow {
 public:
  bool attached = true;
  bool reconnectSucceeds = true;
  bool fast = false;
  std::int32_t delay = 500;
  std::vector<std::string> log;
  std::int32_t pausedMs = 0;
  // What else happens while the window connects or releases: the run thread
  // moving the state on, a nested event loop handing over a notice.
  std::function<void()> whileConnecting, whileReleasing;

  bool touchAttached() override { return attached; }
  void decodeRawInput() override { log.push_back("decode"); }
  void clearResult() override { log.push_back("clear"); }
  void updateModelStatus(int n) override { log.push_back("status" + std::to_string(n)); }
  bool CheckDeviceConnect() override {
    log.push_back("connect");
    if (whileConnecting) whileConnecting();
    attached = reconnectSucceeds;
    return reconnectSucceeds;
  }
  void DeviceDisconnect() override {
    log.push_back("release");
    if (whileReleasing) whileReleasing();
    attached = false;
  }
  bool fastConnection() override { return fast; }
  std::int32_t connectionDelayMs() override { return delay; }
  std::uint32_t searchVid() override { return 0x29BD; }
  std::uint32_t searchPid() override { return 0x4101; }
  void pauseMs(std::int32_t ms) override { pausedMs += ms; }

  // Finds an exact entry anywhere in the log but says nothing about order or count; tests that
  // need those compare the whole log or count entries.
  bool did(const std::string& what) const {
    for (const auto& l : log) {
      if (l == what) return true;
    }
    return false;
  }
};

WindowMessage arrival() { return {WindowMessageKind::Arrival, std::nullopt}; }
WindowMessage removalOf(const char* name) { return {WindowMessageKind::Removal, name}; }
WindowMessage other() { return {WindowMessageKind::Other, std::nullopt}; }

// Members are built in declaration order, so the atomics and the window must stay above the
// tracker, which is bound to them.
struct Fixture {
  std::atomic<std::int32_t> reboot{0};
  std::atomic<bool> lock{false};
  std::atomic<bool> running{false};
  FakeWindow window;
  RebootTracker tracker{reboot, lock, running, window};
};

struct TrackCase {
  const char* what;
  std::int32_t state;
  WindowMessage message;
  bool reconnectSucceeds;
  std::int32_t expected;
  bool reconnects, releases;
};

TEST(RebootTracker, TrackingTableDuringARun) {
  const std::vector<TrackCase> table{
      {"1 controller removed", 1, removalOf(kControllerName), true, 12, false, true},
      {"2 other message", 2, other(), true, 22, true, false},
      {"2 removal", 2, removalOf(kControllerName), true, 22, true, false},
      {"2 fails", 2, other(), false, 23, true, false},
  };
  for (const auto& c : table) {
    Fixture f;
    f.running = true;
    f.reboot = c.state;
    f.window.reconnectSucceeds = c.reconnectSucceeds;
    f.tracker.handle(c.message);
    EXPECT_EQ(f.reboot.load(), c.expected) << c.what;
    EXPECT_EQ(f.tracker.inputState(), c.state) << c.what;
    EXPECT_EQ(f.window.did("connect"), c.reconnects) << c.what;
    EXPECT_EQ(f.window.did("release"), c.releases) << c.what;
    EXPECT_FALSE(f.window.did("clear")) << c.what;  // a run keeps its console
  }
}

// A controller asked to reboot has left only when its own removal says so: a
// controller that never leaves the bus still runs its old firmware, and the item
// must see it never left.
TEST(RebootTracker, InStateOneOnlyTheControllersOwnNoticeTellsThatItLeft) {
  // Another device's removal (a USB stick pulled meanwhile) is no notice of it,
  // nor is an arrival, which may be any device's (a scanner plugged just after
  // the request): the controller has not been seen leaving.
  for (const auto& message : {other(), WindowMessage{WindowMessageKind::RawInput, std::nullopt},
                              removalOf(kOtherName), arrival()}) {
    Fixture f;
    f.running = true;
    f.reboot = 1;
    f.tracker.handle(message);
    EXPECT_EQ(f.reboot.load(), 1);
    EXPECT_FALSE(f.window.did("release"));
    EXPECT_FALSE(f.window.did("connect"));
  }
}

// A removal of the controller held back from earlier in the run (a panel
// swapped on the cable before the reset item) is not the leaving of the reboot
// asked for now: the item sets 1 before it sends the request, so only a removal
// that comes in state 1 is.
TEST(RebootTracker, ARemovalHeldBackFromBeforeTheRequestIsNotTheControllersLeaving) {
  Fixture f;
  f.running = true;
  f.tracker.handle(removalOf(kControllerName));
  f.tracker.handle(arrival());
  ASSERT_TRUE(f.tracker.hasDeferredNotices());
  f.reboot = 1;
  f.tracker.handle(other());
  EXPECT_EQ(f.reboot.load(), 1);
  EXPECT_FALSE(f.window.did("release"));
  EXPECT_FALSE(f.window.did("connect"));
  f.tracker.handle(removalOf(kControllerName));
  EXPECT_EQ(f.reboot.load(), 12);
}

TEST(RebootTracker, OtherStatesDuringARunGetDefaultHandlingOnly) {
  for (std::int32_t state : {0, 12, 22, 23, 55, 99}) {
    for (const auto& message : {arrival(), other(), removalOf(kOtherName)}) {
      Fixture f;
      f.running = true;
      f.reboot = state;
      f.lock = true;
      // Detached on purpose: without a run an arrival would now reconnect, so the empty log shows
      // that the run suppresses it.
      f.window.attached = false;
      f.tracker.handle(message);
      EXPECT_EQ(f.reboot.load(), state);
      EXPECT_TRUE(f.window.log.empty()) << state;
      EXPECT_TRUE(f.lock.load());
    }
  }
}

TEST(RebootTracker, StandardPauseIsEightHalfSecondsFastConnectionOnePause) {
  Fixture slow;
  slow.window.attached = false;
  slow.tracker.handle(arrival());
  EXPECT_EQ(slow.window.pausedMs, 4000);
  EXPECT_EQ(std::count(slow.window.log.begin(), slow.window.log.end(), "status2"), 8);

  Fixture fast;
  fast.window.attached = false;
  fast.window.fast = true;
  fast.window.delay = 1500;
  fast.tracker.handle(arrival());
  EXPECT_EQ(fast.window.pausedMs, 1500);
  EXPECT_TRUE(fast.window.did("connect"));
}

TEST(RebootTracker, WithoutARun) {
  // Arrival with the controller connected: nothing.
  Fixture connected;
  connected.tracker.handle(arrival());
  EXPECT_TRUE(connected.window.log.empty());

  // Controller pulled: cleared, "Closing ...", released; reboot state unchanged.
  Fixture pulled;
  pulled.reboot = 22;
  pulled.lock = true;
  pulled.tracker.handle(removalOf(kControllerName));
  EXPECT_EQ(pulled.window.log, (std::vector<std::string>{"clear", "status1", "release"}));
  EXPECT_EQ(pulled.reboot.load(), 22);
  EXPECT_FALSE(pulled.lock.load());

  // Another device removed: the result and console stay, controller kept, lock kept.
  Fixture otherGone;
  otherGone.lock = true;
  otherGone.tracker.handle(removalOf(kOtherName));
  EXPECT_TRUE(otherGone.window.log.empty()) << ::testing::PrintToString(otherGone.window.log);
  EXPECT_TRUE(otherGone.lock.load());

  // A notice of another device type does not concern the controller.
  Fixture notInterface;
  notInterface.tracker.handle({WindowMessageKind::Removal, std::nullopt});
  EXPECT_FALSE(notInterface.window.did("release"));
}

TEST(RebootTracker, RawInputDecodedOnlyInStateZeroWithTouchAttached) {
  for (std::int32_t state : {0, 22}) {
    for (bool attached : {true, false}) {
      Fixture f;
      f.reboot = state;
      f.window.attached = attached;
      f.tracker.handle({WindowMessageKind::RawInput, std::nullopt});
      EXPECT_EQ(f.window.did("decode"), state == 0 && attached);
    }
  }
}

// The re-plug lock waits for the operator to re-plug the panel: the reboots
// the run asks for (a reset, a firmware) take the controller off the bus and
// back, and are no re-plug.
TEST(RebootTracker, TheRunsOwnRebootKeepsTheReplugLock) {
  Fixture f;
  f.running = true;
  f.lock = true;
  f.reboot = 1;
  f.tracker.handle(removalOf(kControllerName));
  ASSERT_EQ(f.reboot.load(), 12);
  // The controller's other interface leaves too.
  f.tracker.handle(removalOf("HID\\VID_29BD&PID_4101&REV_0100&MI_01"));
  f.reboot = 2;
  f.tracker.handle(other());
  ASSERT_EQ(f.reboot.load(), 22);
  EXPECT_TRUE(f.lock.load());

  f.running = false;
  f.tracker.runEnded();
  EXPECT_TRUE(f.lock.load());
  // The operator's re-plug frees START.
  f.tracker.handle(removalOf(kControllerName));
  EXPECT_FALSE(f.lock.load());
}

// A controller that left for the run's reboot and never came back is gone:
// the next panel the operator plugs in is a re-plug, and START is free for it.
TEST(RebootTracker, AControllerThatNeverCameBackFromTheRunsRebootFreesStart) {
  Fixture f;
  f.running = true;
  f.lock = true;
  f.reboot = 1;
  f.tracker.handle(removalOf(kControllerName));
  ASSERT_EQ(f.reboot.load(), 12);
  f.window.reconnectSucceeds = false;
  f.reboot = 2;
  f.tracker.handle(other());
  ASSERT_EQ(f.reboot.load(), 23);
  EXPECT_TRUE(f.lock.load()) << "the run may still take it back";

  f.running = false;
  f.tracker.runEnded();
  EXPECT_FALSE(f.lock.load());
}

TEST(RebootTracker, RemovalDuringARunIsHandledWhenTheRunEnds) {
  Fixture f;
  f.running = true;
  f.lock = true;
  f.tracker.handle(removalOf(kOtherName));
  f.tracker.handle(removalOf(kControllerName));
  // The window still counts as attached here, because the removal has only been held back; the
  // arrival gets something to do once the release has set attached to false.
  f.tracker.handle(arrival());
  EXPECT_TRUE(f.window.log.empty());
  EXPECT_TRUE(f.lock.load());
  EXPECT_TRUE(f.tracker.hasDeferredNotices());

  f.running = false;
  f.tracker.runEnded();
  EXPECT_FALSE(f.lock.load());
  EXPECT_TRUE(f.window.did("release"));
  EXPECT_TRUE(f.window.did("status1"));
  // The run's verdict and console stay for the operator.
  EXPECT_FALSE(f.window.did("clear"));
  // The controller came back during the run: it is taken back after the release.
  EXPECT_TRUE(f.window.did("connect"));
  EXPECT_FALSE(f.tracker.hasDeferredNotices());
}

// A reset item's controller may leave before the item has asked for the reboot:
// that removal is held back, then the tracked reconnect takes the new controller.
TEST(RebootTracker, ARemovalHeldBackIsDroppedOnceATrackedReconnectTookTheControllerBack) {
  Fixture f;
  f.running = true;
  f.tracker.handle(removalOf(kControllerName));
  ASSERT_TRUE(f.tracker.hasDeferredNotices());
  // The removal was held back in state 0; state 2 makes the next message trigger the tracked
  // reconnect, whose success empties the held-back notices.
  f.reboot = 2;
  f.tracker.handle(other());
  EXPECT_EQ(f.reboot.load(), 22);
  EXPECT_FALSE(f.tracker.hasDeferredNotices());

  // Drops the connect entry of the tracked reconnect, so whatever the log holds afterwards comes
  // from runEnded() alone.
  f.window.log.clear();
  f.running = false;
  f.tracker.runEnded();
  EXPECT_TRUE(f.window.log.empty());
  EXPECT_TRUE(f.window.attached);
}

// A failed reconnect leaves the held-back removal to be handled after the run.
TEST(RebootTracker, ARemovalHeldBackStaysWhenTheTrackedReconnectFails) {
  Fixture f;
  f.running = true;
  f.tracker.handle(removalOf(kControllerName));
  f.window.reconnectSucceeds = false;
  f.reboot = 2;
  f.tracker.handle(other());
  EXPECT_EQ(f.reboot.load(), 23);
  EXPECT_TRUE(f.tracker.hasDeferredNotices());
}

// The run thread and the tracker meet on the reboot state: the firmware item
// sets 1 and at once 2, so the 2 can land while the tracker handles the 1.
TEST(RebootTracker, AStateTheRunThreadSetsWhileTheTrackerWorksIsNotOverwritten) {
  Fixture f;
  f.running = true;
  f.reboot = 1;
  f.window.whileReleasing = [&] { f.reboot = 2; };
  f.tracker.handle(removalOf(kControllerName));
  EXPECT_TRUE(f.window.did("release"));
  // Not 12: the item waits for the controller's return, which the next message starts.
  ASSERT_EQ(f.reboot.load(), 2);
  f.tracker.handle(other());
  EXPECT_EQ(f.reboot.load(), 22);
}

// A message box or file dialog of a tracked reconnect lets the controller's
// removal through (state 55): the removal must not be lost with the notices the
// reconnect answered.
TEST(RebootTracker, ARemovalWhileTheTrackerReconnectsFailsThatReconnect) {
  Fixture f;
  f.running = true;
  f.reboot = 2;
  f.window.whileConnecting = [&] {
    ASSERT_EQ(f.reboot.load(), 55);
    f.tracker.handle(removalOf(kControllerName));
  };
  f.tracker.handle(other());
  EXPECT_EQ(f.reboot.load(), 23);
  EXPECT_EQ(f.window.log.back(), "release");
  EXPECT_FALSE(f.window.attached);
  EXPECT_FALSE(f.tracker.hasDeferredNotices());
}

TEST(RemovalConcernsController, NameRule) {
  struct C {
    std::string name;
    bool concerns;
  };
  // Letter case and the text around the ids do not matter, but both ids must match: vid_29bd with
  // pid_4102 is refused. A name too short to hold both ids counts as the controller's.
  const std::vector<C> table{
      {"\\\\?\\hid#vid_29bd&pid_4101&mi_00#7&1a2b", true},
      {"HID\\VID_29BD&PID_4101", true},
      {"hid#vid_29bd&pid_4102", false},
      {"hid#vid_1234&pid_4101&mi_00", false},
      {"short", true},
      {"vid_29bd&pid_41", true},  // too short for the product id text
  };
  for (const auto& c : table) {
    EXPECT_EQ(removalConcernsController(c.name, 0x29BD, 0x4101), c.concerns) << c.name;
  }
}

}  // namespace
}  // namespace LumivaneGUI
