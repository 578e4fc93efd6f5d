#include "ui/core/reboot_tracker.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "device/controller/lumivane_device.h"
#include "platform/hid/host.h"
#include "ui/core/process_flags.h"

namespace LumivaneGUI {

namespace reboot = lv_device::reboot;

namespace {

std::string lowerHex4(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value & 0xFFFFu));
  return text;
}

// The four characters after the first `key`; a missing key counts as position -1,
// as the Windows-side reader did.
std::optional<std::string> idAfter(const std::string& lower, std::string_view key) {
  const std::size_t at = lower.find(key);
  const std::size_t start = at == std::string::npos ? 3 : at + 4;
  if (start + 4 > lower.size()) return std::nullopt;
  return lower.substr(start, 4);
}

}  // namespace

void InterfaceNames::remember() {
  for (const auto& info : hid::host().enumerate()) names_[info.path] = info.hardwareId;
}

WindowMessage InterfaceNames::messageOf(const hid::Notice& notice) {
  WindowMessage message;
  if (notice.kind == hid::NoticeKind::Arrival) {
    remember();
    message.kind = WindowMessageKind::Arrival;
    return message;
  }
  // The interface is gone from the bus: its name is the one it had when present.
  message.kind = WindowMessageKind::Removal;
  const auto known = names_.find(notice.path);
  message.interfaceName = known != names_.end() ? known->second : notice.path;
  return message;
}

bool removalConcernsController(std::string_view interfaceName, std::uint32_t vid,
                               std::uint32_t pid) {
  std::string lower(interfaceName);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto vidText = idAfter(lower, "vid");
  const auto pidText = idAfter(lower, "pid");
  if (!vidText || !pidText) return true;
  return *vidText == lowerHex4(vid) && *pidText == lowerHex4(pid);
}

RebootTracker::RebootTracker(std::atomic<std::int32_t>& rebootState,
                             std::atomic<bool>& executionLock, std::atomic<bool>& processGoing,
                             DeviceChangeWindow& window)
    : rebootState_(rebootState),
      executionLock_(executionLock),
      processGoing_(processGoing),
      window_(window) {}

std::int32_t RebootTracker::inputState() const { return g_Input_RebootDevice.load(); }
std::int32_t RebootTracker::outputState() const { return g_Output_RebootDevice.load(); }

void RebootTracker::handle(const WindowMessage& message) {
  if (message.kind == WindowMessageKind::RawInput && rebootState_.load() == reboot::kIdle &&
      window_.touchAttached()) {
    window_.decodeRawInput();
  }

  const bool running = processGoing_.load();
  bool tracking = false;
  if (running) {
    // A controller asked to reboot has left only when its own removal says so:
    // any other message would count a controller that never left as rebooted.
    if (rebootState_.load() == reboot::kRequested && !controllerLeft(message)) return;
    // The run thread may move the state on (an item sets 1 and then 2 at once)
    // between this read and the take-over: take over only the value read.
    std::int32_t state = rebootState_.load();
    while ((state == reboot::kRequested || state == reboot::kWaiting) &&
           !rebootState_.compare_exchange_weak(state, reboot::kTracking)) {
    }
    if (state != reboot::kRequested && state != reboot::kWaiting) {
      // The handles of a controller pulled now are dead; release it (and free
      // the re-plug lock) once the run no longer uses the controller object.
      if ((message.kind == WindowMessageKind::Removal && concernsController(message)) ||
          (message.kind == WindowMessageKind::Arrival && !deferred_.empty())) {
        deferred_.push_back(message);
      }
      return;
    }
    g_Input_RebootDevice.store(state);
    g_Output_RebootDevice.store(reboot::kTrackingEnded);
    tracking = true;
  }

  // Only the controller's own removal frees START after a run that asked for a
  // re-plug; another device coming and going says nothing about the panel, and
  // a reboot the run asked for is no re-plug unless the controller stays away.
  if (message.kind == WindowMessageKind::Removal && concernsController(message)) {
    if (tracking) {
      leftForReboot_ = true;
    } else {
      executionLock_.store(false);
    }
  }

  const bool notice = message.kind == WindowMessageKind::Arrival ||
                      message.kind == WindowMessageKind::Removal;
  if (notice || tracking) {
    const bool arrivalPath = message.kind == WindowMessageKind::Arrival ||
                             (tracking && g_Input_RebootDevice.load() == reboot::kWaiting);
    if (arrivalPath) {
      arrival(tracking);
    } else {
      removal(message);
    }
  }

  // An outcome the run thread no longer waits for (it set another state
  // meanwhile) is not written over what it set.
  if (tracking) {
    std::int32_t expected = reboot::kTracking;
    rebootState_.compare_exchange_strong(expected, g_Output_RebootDevice.load());
  }
}

void RebootTracker::arrival(bool tracking) {
  if (!tracking && window_.touchAttached()) return;
  if (window_.fastConnection()) {
    window_.updateModelStatus(2);
    window_.pauseMs(window_.connectionDelayMs());
  } else {
    for (int i = 0; i < 8; ++i) {
      window_.updateModelStatus(2);
      window_.pauseMs(500);
    }
  }
  const bool back = reconnect();
  g_Output_RebootDevice.store(back ? reboot::kDeviceBack : reboot::kReconnectFailed);
}

bool RebootTracker::reconnect() {
  const std::size_t heldBefore = deferred_.size();
  if (!window_.CheckDeviceConnect()) return false;
  // What was held back before is answered by this connection: replaying it
  // after the run would release the live controller. A removal that came while
  // connecting (a message box or the file dialog lets events through) is the
  // controller just connected leaving again: it is not dropped but taken as
  // this reconnect's failure.
  const auto meanwhile = static_cast<std::ptrdiff_t>(std::min(heldBefore, deferred_.size()));
  const bool goneMeanwhile =
      std::any_of(deferred_.begin() + meanwhile, deferred_.end(),
                  [](const WindowMessage& m) { return m.kind == WindowMessageKind::Removal; });
  deferred_.clear();
  if (!goneMeanwhile) {
    leftForReboot_ = false;
    return true;
  }
  window_.updateModelStatus(1);
  window_.DeviceDisconnect();
  return false;
}

void RebootTracker::runEnded() {
  if (processGoing_.load()) return;
  // The controller left for the run's reboot and was not taken back: it is
  // gone, and the panel plugged next is a re-plug.
  if (leftForReboot_) executionLock_.store(false);
  leftForReboot_ = false;
  std::vector<WindowMessage> pending;
  pending.swap(deferred_);
  // The verdict picture and the console of the run that has just ended stay: the
  // operator has yet to read them.
  replaying_ = true;
  for (const WindowMessage& message : pending) handle(message);
  replaying_ = false;
}

bool RebootTracker::controllerLeft(const WindowMessage& message) {
  // Only the controller's own removal, in state 1, is its leaving: the item
  // sets 1 before it sends the request, so a removal held back from earlier
  // in the run (a panel swapped before the reset) is none, and an arrival may
  // be any device's (a scanner plugged meanwhile) and waits for state 2.
  return message.kind == WindowMessageKind::Removal && concernsController(message);
}

bool RebootTracker::concernsController(const WindowMessage& message) {
  // A tracked message that is not a removal notice carries no device and counts
  // as the controller's.
  if (message.kind != WindowMessageKind::Removal) return true;
  return message.interfaceName.has_value() &&
         removalConcernsController(*message.interfaceName, window_.searchVid(),
                                   window_.searchPid());
}

void RebootTracker::removal(const WindowMessage& message) {
  // A keyboard or scanner pulled says nothing of the panel: the verdict and the
  // console stay until the operator unplugs the controller.
  if (!concernsController(message)) return;
  if (!processGoing_.load() && !replaying_) window_.clearResult();
  window_.updateModelStatus(1);
  window_.DeviceDisconnect();
  g_Output_RebootDevice.store(reboot::kDeviceGone);
}

}  // namespace LumivaneGUI
