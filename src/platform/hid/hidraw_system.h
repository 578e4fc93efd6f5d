#pragma once
// The system calls under the hidraw backend, behind one seam: the file calls
// on a hidraw node (open, poll, read, write, the hidraw ioctls, the event
// descriptor that cancels a wait, the advisory lock and who holds it), the udev walk (nodes, their sysfs folders,
// the monitor) and the USB device link that reads string descriptors. The
// backend calls nothing else of the system, so a fake that plays a kernel's
// hidraw node from a report descriptor can stand in for all of it in tests.
//
// The file calls keep the system's contract: the same results, and errno set
// as the system sets it.

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/hid/hardware_id.h"

namespace hid {

struct HidrawNode {
  std::string devnode;  // "/dev/hidraw3"
  std::string syspath;  // the node's sysfs folder
};

enum class NodeAction { Added, Removed };

struct NodeEvent {
  NodeAction action = NodeAction::Added;
  HidrawNode node;
};

// One libudev context and what is made from it. libudev objects must never be
// used from two threads, so a session serves only the thread that made it.
class UdevSession {
 public:
  virtual ~UdevSession() = default;
  virtual std::vector<HidrawNode> hidrawNodes() = 0;
  // The node named `sysname` ("hidraw3"); nullopt when there is none.
  virtual std::optional<HidrawNode> hidrawNode(const std::string& sysname) = 0;
};

// A udev monitor of hidraw nodes with a context of its own; it too serves only
// the thread that made it.
class UdevMonitor {
 public:
  virtual ~UdevMonitor() = default;
  // Readable (POLLIN) while an event waits.
  virtual int fd() const = 0;
  // The next event; nullopt when none waits or it is of no interest.
  virtual std::optional<NodeEvent> receive() = 0;
};

// The process that holds a lock on a file: its id, and its program's name as far
// as the system shows it (empty when it does not).
struct LockHolder {
  int pid = 0;
  std::string name;
};

// The holder of a flock(2) lock on the file whose device and inode are `device`
// and `inode`, as a line of /proc/locks names it ("1: FLOCK  ADVISORY  WRITE 4321
// fe:00:10953396 0 EOF": the device's major and minor number in hexadecimal, the
// inode in decimal); nullopt when no line does. Waiters ("->") hold nothing. When
// no line names the device, the one process that holds a lock on the inode is
// taken: some file systems show stat another device number than the lock table.
std::optional<int> flockHolderIn(std::string_view procLocks, dev_t device, ino_t inode);

struct UsbReply {
  bool ok = false;
  bool lost = false;  // the link is broken (device gone, I/O error): open it again
  std::size_t bytes = 0;
};

// The USB device behind a node, opened for control transfers on endpoint 0
// (no interface claimed).
class UsbLink {
 public:
  virtual ~UsbLink() = default;
  // The device descriptor's iManufacturer.
  virtual std::uint8_t manufacturerIndex() const = 0;
  // GET_DESCRIPTOR of string `index` in `language` into `out`, raw.
  virtual UsbReply stringDescriptor(std::uint8_t index, std::uint16_t language,
                                    std::span<std::uint8_t> out) = 0;
};

class HidrawSystem {
 public:
  virtual ~HidrawSystem() = default;

  virtual int open(const char* path, int flags) = 0;
  virtual int close(int fd) = 0;
  virtual int poll(std::span<pollfd> fds, int timeoutMs) = 0;
  virtual ssize_t read(int fd, std::span<std::uint8_t> buffer) = 0;
  virtual ssize_t write(int fd, std::span<const std::uint8_t> bytes) = 0;
  virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
  virtual int eventfd(unsigned int initial, int flags) = 0;
  // flock(2) on a descriptor of this seam.
  virtual int flock(int fd, int operation) = 0;
  // Who holds the flock lock on the file of `fd`; nullopt when the system does not
  // say (no such lock, or a process this one may not see).
  virtual std::optional<LockHolder> lockHolder(int fd) = 0;

  // nullptr when libudev cannot make a context.
  virtual std::unique_ptr<UdevSession> udevSession() = 0;
  virtual std::unique_ptr<UdevMonitor> udevMonitor() = 0;
  // The USB identity of the node's parents.
  virtual std::optional<UsbIdentity> usbIdentity(const std::string& syspath) = 0;
  // The report descriptor the kernel shows in sysfs (readable without access
  // to the node itself); nullopt when it cannot be read.
  virtual std::optional<std::vector<std::uint8_t>> reportDescriptorFile(
      const std::string& syspath) = 0;

  // nullptr when the device cannot be opened.
  virtual std::unique_ptr<UsbLink> openUsb(int busNumber, int deviceAddress) = 0;
};

// The real system.
HidrawSystem& systemHidraw();

// A descriptor of `system`, closed through it however its owner's scope ends.
class SystemFd {
 public:
  SystemFd(HidrawSystem& system, int fd) : system_(&system), fd_(fd) {}
  ~SystemFd() {
    if (fd_ >= 0) system_->close(fd_);
  }
  SystemFd(SystemFd&& other) noexcept
      : system_(other.system_), fd_(std::exchange(other.fd_, -1)) {}
  SystemFd& operator=(SystemFd&&) = delete;
  SystemFd(const SystemFd&) = delete;
  SystemFd& operator=(const SystemFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Hands the descriptor over; this object then closes none.
  int release() { return std::exchange(fd_, -1); }

 private:
  HidrawSystem* system_;
  int fd_;
};

// Wakes whoever polls the event descriptor `eventFd` of `system`.
void signalEvent(HidrawSystem& system, int eventFd);

}  // namespace hid
