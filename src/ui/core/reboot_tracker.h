#pragma once
// The main window's device-change monitor: hands touch input to the touch
// interface, releases or takes back the controller on removal and arrival notices,
// and during a run turns the reboot state that a setup item set (1 or 2) into the
// outcome it polls for (12 gone, 22 back, 23 reconnect failed, 99 no outcome).
//
// Every message of the window goes through `handle` on the UI thread: notices from
// the HID host once they have been carried over to it, and one plain message on
// every pass of the run's wait loop (the run engine pumps the window while it waits),
// so that a state of 2 starts the reconnect at the next pass.

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hid {
struct Notice;
}

namespace LumivaneGUI {

enum class WindowMessageKind { RawInput, Arrival, Removal, Other };

struct WindowMessage {
  WindowMessageKind kind = WindowMessageKind::Other;
  // Removal notices of a device interface: the interface's name (a hardware id
  // such as "HID\VID_29BD&PID_4101&MI_00"). nullopt for a notice of another kind
  // of device.
  std::optional<std::string> interfaceName;
};

// A removal notice carries only the path of the interface that left: the names
// the interfaces had while present turn it into the message the monitor reads.
class InterfaceNames {
 public:
  // Takes the names of every interface on the bus now.
  void remember();
  // An arrival remembers the new names first.
  WindowMessage messageOf(const hid::Notice& notice);

 private:
  std::map<std::string, std::string> names_;
};

// What the monitor asks of the window.
class DeviceChangeWindow {
 public:
  virtual ~DeviceChangeWindow() = default;
  virtual bool touchAttached() = 0;
  virtual void decodeRawInput() = 0;
  // Hide the result pictures, clear the console box and the progress bar.
  virtual void clearResult() = 0;
  // The identity panel: 0 "Unload device !", 1 "Closing ...", 2 "Opening ...".
  virtual void updateModelStatus(int n) = 0;
  // The controller's connection and release (on failure CheckDeviceConnect leaves
  // the controller released with "Unload device !" and "OPEN").
  virtual bool CheckDeviceConnect() = 0;
  virtual void DeviceDisconnect() = 0;
  // FastConnection and ConnectionDelay, read from config.ini at each reconnect.
  virtual bool fastConnection() = 0;
  virtual std::int32_t connectionDelayMs() = 0;
  // The vendor and product id the controller was searched with.
  virtual std::uint32_t searchVid() = 0;
  virtual std::uint32_t searchPid() = 0;
  // A plain pause on the UI thread (the panel has been redrawn before it).
  virtual void pauseMs(std::int32_t ms) = 0;
};

// Whether a removal notice's interface name names the controller: the four
// characters after the first "vid" and after the first "pid" (lower case) must be
// the ids as four lower-case hexadecimal digits; a name too short to hold them
// counts as the controller.
bool removalConcernsController(std::string_view interfaceName, std::uint32_t vid,
                               std::uint32_t pid);

class RebootTracker {
 public:
  RebootTracker(std::atomic<std::int32_t>& rebootState, std::atomic<bool>& executionLock,
                std::atomic<bool>& processGoing, DeviceChangeWindow& window);

  void handle(const WindowMessage& message);
  // A removal of the controller that came during a run while no reboot was being
  // tracked, and the arrivals after it, are handled here once the run has ended
  // (call with the run flag clear): the controller is released and its status
  // shown, while the run's verdict picture and console stay.
  void runEnded();
  bool hasDeferredNotices() const { return !deferred_.empty(); }
  // A reconnect of the controller (CheckDeviceConnect), by a tracked arrival or
  // by the run's connect/disconnect request: it answers the notices held back
  // before it; a removal of the controller that arrives while it connects makes
  // it fail (the controller is released again).
  bool reconnect();

  std::int32_t inputState() const;
  std::int32_t outputState() const;

 private:
  void arrival(bool tracking);
  void removal(const WindowMessage& message);
  // Whether a message in state 1 tells that the controller asked to reboot has
  // left: its own removal, and nothing else.
  bool controllerLeft(const WindowMessage& message);
  bool concernsController(const WindowMessage& message);

  std::atomic<std::int32_t>& rebootState_;
  std::atomic<bool>& executionLock_;
  std::atomic<bool>& processGoing_;
  DeviceChangeWindow& window_;
  std::vector<WindowMessage> deferred_;
  // Handling what a run held back: a removal then keeps the run's result on screen.
  bool replaying_ = false;
  // The controller left for a reboot the run asked for and has not been taken
  // back since: it keeps the re-plug lock only once it is back.
  bool leftForReboot_ = false;
};

}  // namespace LumivaneGUI
