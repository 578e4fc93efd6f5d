#include "tests/engine/station_double.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/clock.h"
#include "ui/core/program_requests.h"

namespace testsupport {

namespace {

// The longest a run thread waits, in real time, for the UI thread to serve a
// request: far beyond any test, so that a test that stops pumping fails
// instead of hanging.
constexpr auto kServeBound = std::chrono::seconds(20);
// How often the window's thread, waiting for a run, looks for its requests.
constexpr auto kRequestPoll = std::chrono::milliseconds(1);

LumivaneGUI::ConnectionSettings settingsFor(std::filesystem::path folder) {
  LumivaneGUI::ConnectionSettings settings;
  settings.programFolder = std::move(folder);
  settings.makerVid1 = 0x29BD;  // the simulated controller's demo vendor id
  return settings;
}

}  // namespace

StationDouble::StationDouble(lv_device::LumivaneDevice& device, std::filesystem::path programFolder,
                             ScriptedUi& shown)
    : device_(device),
      shown_(shown),
      scopedUi_(*this),
      clock_(platform::clock(), *this),
      scopedClock_(clock_),
      uiThread_(std::this_thread::get_id()),
      loader_(device),
      connection_(device, loader_, *this, settingsFor(std::move(programFolder))),
      tracker_(device.m_RebootDevice, device.m_Status_Execution_Button_Lock, processGoing_, *this) {
  subscribeNotices();
}

StationDouble::~StationDouble() = default;

void StationDouble::subscribeNotices() {
  std::weak_ptr<Inbox> weak = inbox_;
  subscription_ = hid::host().subscribe([weak](const hid::Notice& notice) {
    if (auto inbox = weak.lock()) {
      std::lock_guard lock(inbox->mutex);
      inbox->notices.push_back(notice);
    }
  });
}

bool StationDouble::connect() { return CheckDeviceConnect(); }

void StationDouble::attach(testprogram::TestProgram& program) {
  program.add_EventTPMonitorReset([this](testprogram::TestProgram&) {
    ++monitorResets_;
    onUiThread([this] { LumivaneGUI::answerMonitorReset(device_, [this] { return CheckDeviceConnect(); }); });
  });
  program.add_EventClickConDisconButton([this](testprogram::TestProgram&) {
    ++conDiscon_;
    onUiThread([this] {
      LumivaneGUI::answerConnectDisconnect(
          device_, [this] { return tracker_.reconnect(); }, [this] { DeviceDisconnect(); });
    });
  });
}

void StationDouble::attach(testprogram::testitem::TestItem& item) {
  item.EventMonitorReset.add([this](testprogram::testitem::TestItem&) {
    ++monitorResets_;
    onUiThread([this] { LumivaneGUI::answerMonitorReset(device_, [this] { return CheckDeviceConnect(); }); });
  });
  item.EventTriggerConDisconButton.add([this](testprogram::testitem::TestItem&) {
    ++conDiscon_;
    onUiThread([this] {
      LumivaneGUI::answerConnectDisconnect(
          device_, [this] { return tracker_.reconnect(); }, [this] { DeviceDisconnect(); });
    });
  });
}

void StationDouble::runItem(testprogram::testitem::TestItem& item) {
  processGoing_ = true;
  device_.set_RebootDevice(lv_device::reboot::kIdle);
  {
    std::lock_guard lock(mutex_);
    runEnded_ = false;
  }
  std::thread run([&] {
    try {
      item.Execute();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the item let an exception out: " << e.what();
    }
    {
      std::lock_guard lock(mutex_);
      runEnded_ = true;
    }
    wake_.notify_all();
  });
  // The window's thread: serves whenever the run thread hands it something.
  for (;;) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return runEnded_ || !work_.empty(); });
    const bool ended = runEnded_ && work_.empty();
    lock.unlock();
    if (ended) break;
    serve();
  }
  run.join();
  serve();
  processGoing_ = false;
  tracker_.runEnded();
}

void StationDouble::LockstepClock::sleep(platform::Duration d) {
  if (station_.processGoing_.load() && !station_.isUiThread() && station_.windowHasWork()) {
    // The window works while the run thread sleeps: what its pass took of the
    // clock (a reconnect's pauses and reports) is part of this pause.
    const platform::TimePoint before = base_.now();
    station_.onUiThread([] {});
    d -= std::min(d, base_.now() - before);
  }
  base_.sleep(d);
}

bool StationDouble::LockstepClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                                             platform::TimePoint deadline, const std::function<bool()>& ready) {
  if (!station_.waitingForRun() || !station_.isUiThread()) return base_.waitUntil(lock, cv, deadline, ready);
  for (;;) {
    if (ready()) return true;
    if (base_.now() >= deadline) return false;
    if (station_.requestsPending()) {
      lock.unlock();
      station_.serve();
      lock.lock();
      continue;
    }
    // Real time: a request of the run thread waits at most this long.
    cv.wait_for(lock, kRequestPoll);
  }
}

bool StationDouble::windowHasWork() {
  const std::int32_t state = device_.RebootDevice();
  if (state == lv_device::reboot::kRequested || state == lv_device::reboot::kWaiting) return true;
  {
    std::lock_guard lock(inbox_->mutex);
    if (!inbox_->notices.empty()) return true;
  }
  std::lock_guard lock(mutex_);
  return statesSeen_.empty() || statesSeen_.back() != state;
}

bool StationDouble::waitingForRun() {
  // What the window does while it serves (connections, pauses) waits as on any clock.
  std::lock_guard lock(mutex_);
  return programRunning_ && !serving_;
}

bool StationDouble::requestsPending() {
  std::lock_guard lock(mutex_);
  return !work_.empty();
}

void StationDouble::runProgram(testprogram::TestProgram& program, bool batch, bool noStop) {
  processGoing_ = true;
  device_.set_RebootDevice(lv_device::reboot::kIdle);
  {
    std::lock_guard lock(mutex_);
    programRunning_ = true;
  }
  program.Execute(batch, noStop);
  {
    std::lock_guard lock(mutex_);
    programRunning_ = false;
  }
  serve();
  processGoing_ = false;
  tracker_.runEnded();
}

std::vector<std::int32_t> StationDouble::rebootStatesSeen() const {
  std::lock_guard lock(mutex_);
  return statesSeen_;
}

void StationDouble::onUiThread(std::function<void()> work) {
  if (isUiThread()) {
    work();
    return;
  }
  auto entry = std::make_shared<Work>();
  entry->run = std::move(work);
  std::unique_lock lock(mutex_);
  work_.push_back(entry);
  wake_.notify_all();
  // Real time: the UI thread serves this while it pumps.
  if (!served_.wait_for(lock, kServeBound, [&] { return entry->done; }))
    ADD_FAILURE() << "the UI thread did not serve a request of the run";
}

void StationDouble::serve() {
  std::deque<std::shared_ptr<Work>> work;
  {
    std::lock_guard lock(mutex_);
    if (serving_) return;
    serving_ = true;
    work.swap(work_);
  }
  for (const auto& entry : work) entry->run();
  std::deque<hid::Notice> notices;
  {
    std::lock_guard lock(inbox_->mutex);
    notices.swap(inbox_->notices);
  }
  for (const hid::Notice& notice : notices) tracker_.handle(names_.messageOf(notice));
  // The window's pump hook: one plain message per pass of the run's wait loop.
  tracker_.handle({});
  {
    std::lock_guard lock(mutex_);
    const std::int32_t state = device_.RebootDevice();
    if (statesSeen_.empty() || statesSeen_.back() != state) statesSeen_.push_back(state);
    serving_ = false;
    // The run thread goes on only once the whole pass is over, as a run thread
    // that the real window answered goes on after the window's message.
    for (const auto& entry : work) entry->done = true;
  }
  served_.notify_all();
}

bool StationDouble::touchAttached() {
  return device_.m_HidTouch && device_.m_HidTouch->isDeviceAttached();
}

bool StationDouble::CheckDeviceConnect() {
  const bool ok = connection_.CheckDeviceConnect();
  if (ok) {
    ++connects_;
    names_.remember();
  }
  return ok;
}

void StationDouble::DeviceDisconnect() {
  ++releases_;
  connection_.DeviceDisconnect();
}

std::uint32_t StationDouble::searchVid() { return device_.m_Parameters.getMyUsbVid(); }
std::uint32_t StationDouble::searchPid() { return device_.m_Parameters.getMyUsbPid(); }

void StationDouble::pauseMs(std::int32_t ms) { platform::clock().sleepMs(ms); }

void StationDouble::message(std::string_view text, std::string_view caption) {
  shown_.message(text, caption);
}

bool StationDouble::question(std::string_view text, std::string_view caption) {
  return shown_.question(text, caption);
}

std::optional<std::string> StationDouble::chooseFile(std::string_view caption, std::string_view filter) {
  return shown_.chooseFile(caption, filter);
}

void StationDouble::pump() {
  shown_.pump();
  if (isUiThread()) serve();
}

bool StationDouble::isUiThread() const { return std::this_thread::get_id() == uiThread_; }

}  // namespace testsupport
