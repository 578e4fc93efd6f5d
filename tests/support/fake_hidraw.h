#pragma once
// A fake kernel under the hidraw backend: hidraw nodes played from a report
// descriptor the way the kernel's hidraw driver and the USB HID driver play
// them, the udev walk over those nodes, and the USB link behind them.
//   - read() gives a report as the device sent it, so without an id byte on a
//     device that declares none.
//   - A node whose device went away hangs up (POLLHUP | POLLERR), but each
//     handle first hands over the reports queued before; a read after the last
//     one answers EIO, a write and the ioctls ENODEV.
//   - Before the 2020 hidraw fix poll() never reports POLLOUT, and a node with
//     queued reports reports POLLIN alone, its hang-up only once they are read.
//   - HIDIOCGRDESC refuses a length above HID_MAX_DESCRIPTOR_SIZE - 1 and
//     copies no more than the descriptor holds.
//   - A feature read of report id 0 (a device that declares no ids) asks the
//     device for the data alone, lays it after the id byte and counts the id.
//   - A controller that does not answer holds a feature request or an output
//     write for the USB time-out, 5 s, which nothing cancels, then ETIMEDOUT.
//   - flock(2) locks a node for the handle that took it, until that handle
//     unlocks or is closed; another handle's LOCK_EX | LOCK_NB gets EWOULDBLOCK.
//     Handles opened after setProcess belong to that process, which the lock's
//     holder names.
//
// It also watches the rules the backend must keep: a udev session or monitor
// used on a thread other than the one that made it, and a USB link opened or
// used by two threads at once, are written down as violations.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/hid/hidraw_system.h"
#include "platform/hid/host.h"

namespace fakehid {

struct NodeSpec {
  std::string devnode = "/dev/hidraw0";
  hid::UsbIdentity identity;
  std::vector<std::uint8_t> descriptor;
  bool sysfsDescriptorReadable = true;
  int openErrno = 0;  // EACCES: the node's permissions refuse the station
};

// A node of the demo controller (29BD:4101 revision 0100, composite) on its
// interface `interfaceNumber`.
NodeSpec controllerNode(std::string devnode, std::vector<std::uint8_t> descriptor,
                        int interfaceNumber = 0);

// One feature exchange as the kernel saw it.
struct FeatureCall {
  unsigned length = 0;  // the ioctl's buffer length
  std::vector<std::uint8_t> bytes;
};

struct KernelFlavour {
  bool reportsPollOut = true;  // false: a kernel before the 2020 hidraw fix
};

// The USB HID driver's time-out on a control or interrupt transfer.
inline constexpr auto kUsbTransferTimeout = std::chrono::seconds(5);

class FakeHidraw final : public hid::HidrawSystem {
 public:
  FakeHidraw() = default;
  ~FakeHidraw() override;

  // ---- the test's side ----
  void setFlavour(KernelFlavour f);
  void addNode(NodeSpec spec);       // present now; an arrival event for monitors
  void removeNode(const std::string& devnode);  // gone now; a removal event
  // An input report as the device sends it; every open handle of the node gets it.
  void pushInput(const std::string& devnode, std::vector<std::uint8_t> report);
  // What the device answers a feature read of this id with: the report with
  // its id in front, or for id 0 the data bytes alone.
  void answerFeature(const std::string& devnode, std::uint8_t id, std::vector<std::uint8_t> bytes);
  // The controller stops answering: every feature request and output write
  // on the node runs into the USB time-out.
  void stopAnswering(const std::string& devnode);
  std::vector<FeatureCall> setFeatures(const std::string& devnode) const;
  std::vector<FeatureCall> getFeatures(const std::string& devnode) const;
  std::vector<std::vector<std::uint8_t>> writes(const std::string& devnode) const;
  int pollsForOutput() const;  // polls that asked for POLLOUT
  // USB string descriptor `index` of every device (raw descriptor bytes).
  void setUsbString(std::uint8_t index, std::vector<std::uint8_t> descriptor);
  int usbOpens() const;
  std::vector<std::string> violations() const;
  bool monitorListening() const;
  int openNodeHandles() const;
  // The process whose calls follow (its handles and the locks they take).
  void setProcess(int pid, std::string name);
  bool nodeLocked(const std::string& devnode) const;

  // ---- the system's side ----
  int open(const char* path, int flags) override;
  int close(int fd) override;
  int poll(std::span<pollfd> fds, int timeoutMs) override;
  ssize_t read(int fd, std::span<std::uint8_t> buffer) override;
  ssize_t write(int fd, std::span<const std::uint8_t> bytes) override;
  int ioctl(int fd, unsigned long request, void* argument) override;
  int eventfd(unsigned int initial, int flags) override;
  int flock(int fd, int operation) override;
  std::optional<hid::LockHolder> lockHolder(int fd) override;
  std::unique_ptr<hid::UdevSession> udevSession() override;
  std::unique_ptr<hid::UdevMonitor> udevMonitor() override;
  std::optional<hid::UsbIdentity> usbIdentity(const std::string& syspath) override;
  std::optional<std::vector<std::uint8_t>> reportDescriptorFile(const std::string& syspath) override;
  std::unique_ptr<hid::UsbLink> openUsb(int busNumber, int deviceAddress) override;

 private:
  class Session;
  class Monitor;
  class Link;
  struct Node {
    NodeSpec spec;
    bool present = true;
    bool answers = true;
    std::map<std::uint8_t, std::vector<std::uint8_t>> features;
    std::vector<FeatureCall> sets;
    std::vector<FeatureCall> gets;
    std::vector<std::vector<std::uint8_t>> writes;
    int lockedBy = -1;  // the handle that holds its flock lock
  };
  enum class Kind { Node, Event };
  struct Handle {
    Kind kind = Kind::Node;
    std::shared_ptr<Node> node;
    std::deque<std::vector<std::uint8_t>> input;
    std::uint64_t counter = 0;  // event descriptors
    hid::LockHolder process;    // who opened it
  };

  std::shared_ptr<Node> nodeAt(const std::string& devnode) const;  // lock held
  static std::string syspathOf(const std::string& devnode);
  void note(std::string violation);  // lock held
  // Keeps the USB link busy for one transfer; two at once is a violation.
  static void busy(FakeHidraw& k, const char* violation);
  short readiness(const Handle& h, short asked) const;  // lock held
  // A transfer to a controller that does not answer: waits out the USB
  // time-out on the clock, the lock released meanwhile; ETIMEDOUT.
  int timeOut(std::unique_lock<std::mutex>& lock);
  void queueEvent(hid::NodeAction action, const std::string& devnode);  // lock held

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  KernelFlavour flavour_;
  std::map<std::string, std::shared_ptr<Node>> nodes_;  // present and gone, by devnode
  std::map<int, Handle> handles_;
  int nextFd_ = 100;
  hid::LockHolder process_{1, "test"};
  int pollsForOutput_ = 0;
  std::map<std::uint8_t, std::vector<std::uint8_t>> usbStrings_;
  int usbOpens_ = 0;
  int usbInUse_ = 0;
  std::vector<std::string> violations_;
  // The monitors' shared event queue and its descriptor.
  std::deque<hid::NodeEvent> events_;
  int monitorFd_ = -1;
};

// The notices a host on the fake kernel gives, as its notice thread delivers
// them. Made once the host's monitor listens, so that no event is lost.
class NoticeRecorder {
 public:
  NoticeRecorder(hid::Host& host, const FakeHidraw& kernel);
  // True once `n` notices came (within two seconds of real time).
  bool waitFor(std::size_t n) const;
  std::vector<hid::Notice> notices() const;
  void stop() { subscription_.reset(); }

 private:
  mutable std::mutex mutex_;
  std::vector<hid::Notice> notices_;
  hid::NoticeSubscription subscription_;
};

}  // namespace fakehid
