#pragma once
// The main window's part in a run, without Qt, for tests of items that reset the
// controller or hand it to an external tool: the real connection code of the
// window connects and releases the controller, the real reboot tracker gets the
// device notices and one plain message per pump of the UI thread (as the
// window's pump hook gives it), and the run's monitor-reset and
// connect/disconnect requests are answered on the UI thread as the window
// answers them. The double is also the process's UI services; what is shown or
// asked goes to a ScriptedUi.
//
// The constructing thread is the UI thread. Run an item with runItem (on a run
// thread of its own, this thread serving the window) or a program with
// runProgram (TestProgram::Execute pumps every 30 ms); an item run straight on
// the UI thread works too, every pump of the item then serving the window.
//
// On the virtual clock a run thread's sleep takes no real time, so the window
// would never get its turn during a plain-sleep wait. While a run goes on, the
// double therefore stands in for the clock: before a sleep of the run thread
// the window's thread serves once (pending requests, device notices, one plain
// message), as the real window's loop would have in that time, whenever the
// window has something to do (a notice, a reboot state to track or one it has
// not seen yet); what that pass takes of the clock is taken out of the run
// thread's sleep, which the real window's pass runs beside. And the window's
// own wait for the run (TestProgram::Execute on this thread) serves the run's
// requests as they come and lets the run thread alone move the clock: the
// window waits beside the run, not before it, so a cycle's virtual time is
// the run's own.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "engine_core/test_item.h"
#include "engine/program/test_program.h"
#include "platform/clock.h"
#include "platform/hid/host.h"
#include "platform/ui_services.h"
#include "support/scripted_ui.h"
#include "ui/core/controller_connection.h"
#include "ui/core/device_parameters.h"
#include "ui/core/reboot_tracker.h"

namespace testsupport {

class StationDouble final : public LumivaneGUI::DeviceChangeWindow,
                            public LumivaneGUI::ConnectionWindow,
                            public platform::UiServices {
 public:
  // `programFolder` holds conf/ with the controller configuration files.
  StationDouble(lv_device::LumivaneDevice& device, std::filesystem::path programFolder,
                ScriptedUi& shown);
  ~StationDouble() override;
  StationDouble(const StationDouble&) = delete;
  StationDouble& operator=(const StationDouble&) = delete;

  // The window's connection pass (CheckDeviceConnect); true when connected.
  bool connect();

  // The requests of a program's items, or of one item run on its own.
  void attach(testprogram::TestProgram& program);
  void attach(testprogram::testitem::TestItem& item);

  // A run: the run flag set and the reboot state 0, as START leaves them.
  void runItem(testprogram::testitem::TestItem& item);
  void runProgram(testprogram::TestProgram& program, bool batch, bool noStop = false);

  // What the window showed and did.
  int connects() const { return connects_.load(); }
  int releases() const { return releases_.load(); }
  int monitorResets() const { return monitorResets_.load(); }
  int conDisconRequests() const { return conDiscon_.load(); }
  std::vector<std::int32_t> rebootStatesSeen() const;
  bool trackerHeldNotices() const { return tracker_.hasDeferredNotices(); }

  // [Connection] FastConnection and ConnectionDelay, as the window reads them.
  bool fast = false;
  std::int32_t delayMs = 500;

  // ---- DeviceChangeWindow ----
  bool touchAttached() override;
  void decodeRawInput() override {}
  void clearResult() override {}
  void updateModelStatus(int) override {}
  bool CheckDeviceConnect() override;
  void DeviceDisconnect() override;
  bool fastConnection() override { return fast; }
  std::int32_t connectionDelayMs() override { return delayMs; }
  std::uint32_t searchVid() override;
  std::uint32_t searchPid() override;
  void pauseMs(std::int32_t ms) override;

  // ---- ConnectionWindow ----
  void setConsole(std::string_view) override {}
  void setOpenCloseText(std::string_view) override {}
  void showIdentity(const LumivaneGUI::IdentityValues&) override {}
  void registerRawInput() override {}
  void bringToFront() override {}

  // ---- UiServices ----
  void message(std::string_view text, std::string_view caption) override;
  bool question(std::string_view text, std::string_view caption) override;
  std::optional<std::string> chooseFile(std::string_view caption, std::string_view filter) override;
  void pump() override;
  bool isUiThread() const override;

 private:
  // The clock the double stands in for while a run goes on.
  class LockstepClock final : public platform::Clock {
   public:
    LockstepClock(platform::Clock& base, StationDouble& station) : base_(base), station_(station) {}
    platform::TimePoint now() const override { return base_.now(); }
    void sleep(platform::Duration d) override;
    platform::LocalTime localTime() const override { return base_.localTime(); }
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   platform::TimePoint deadline, const std::function<bool()>& ready) override;
    void callAt(platform::TimePoint at, std::function<void()> action) override {
      base_.callAt(at, std::move(action));
    }
    std::uint64_t counterFrequency() const override { return base_.counterFrequency(); }

   private:
    platform::Clock& base_;
    StationDouble& station_;
  };

  // Runs `work` on the UI thread and returns when it has run.
  void onUiThread(std::function<void()> work);
  // What the window's thread does each time it pumps.
  void serve();
  // Whether a pass of the window would do anything now.
  bool windowHasWork();
  bool requestsPending();
  // The window's thread is in TestProgram::Execute's wait for the run thread.
  bool waitingForRun();
  void subscribeNotices();

  lv_device::LumivaneDevice& device_;
  ScriptedUi& shown_;
  platform::ScopedUi scopedUi_;
  LockstepClock clock_;
  platform::ScopedClock scopedClock_;
  std::thread::id uiThread_;
  LumivaneGUI::DeviceParameters loader_;
  LumivaneGUI::ControllerConnection connection_;
  std::atomic<bool> processGoing_{false};
  LumivaneGUI::RebootTracker tracker_;
  LumivaneGUI::InterfaceNames names_;

  // Notices arrive on whichever thread moved the clock past the controller's
  // re-plug; they wait here for the UI thread.
  struct Inbox {
    std::mutex mutex;
    std::deque<hid::Notice> notices;
  };
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  hid::NoticeSubscription subscription_;

  mutable std::mutex mutex_;
  std::condition_variable served_;
  std::condition_variable wake_;  // work for the UI thread, or the item's run ended
  bool runEnded_ = false;
  struct Work {
    std::function<void()> run;
    bool done = false;
  };
  std::deque<std::shared_ptr<Work>> work_;
  std::vector<std::int32_t> statesSeen_;
  bool serving_ = false;
  bool programRunning_ = false;

  std::atomic<int> connects_{0}, releases_{0}, monitorResets_{0}, conDiscon_{0};
};

}  // namespace testsupport
