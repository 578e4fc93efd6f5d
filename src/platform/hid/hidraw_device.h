#pragma once
// One open handle on a top-level collection of a hidraw node, behaving as a
// Windows HID device of that collection does: its own lengths, byte 0 of every
// report its id (0 where the descriptor declares none), feature and output
// reports sent with the length their own report id has, input reports of its
// own report ids only. Every exchange with a device node passes here, through
// the system-call seam, and can be traced in hex.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/hid/hardware_id.h"
#include "platform/hid/hidraw_system.h"
#include "platform/hid/host.h"

namespace hid {

// An interface path: the node, and for a node of several top-level
// collections the collection ("/dev/hidraw3#col02", numbered from 1 as the
// hardware id's ColNN part).
struct HidrawPath {
  std::string devnode;
  std::optional<std::size_t> collection;  // 0-based
};
std::optional<HidrawPath> parseHidrawPath(std::string_view path);
std::string hidrawPathText(const HidrawPath& path);

// Which collection of the node a handle serves.
struct CollectionChoice {
  std::optional<std::size_t> index;  // nullopt: the node's only collection
  bool touchScreen = false;          // the digitizer's touch-screen collection
};

struct OpenResult {
  std::unique_ptr<Device> device;
  std::string error;  // why not, when there is no device
};

// The locks one host holds on the nodes it has open, so that one controller serves
// one station: the first handle of a node takes an exclusive advisory lock (flock)
// through a descriptor of its own, which every later handle of the node shares and
// which is let go with the last of them. A node another process holds is busy, and
// the refusal says which process holds it.
class NodeLocks : public std::enable_shared_from_this<NodeLocks> {
 public:
  // The node held for one handle, as long as the object lives.
  class Hold;
  struct Taken {
    std::shared_ptr<Hold> hold;
    std::string error;  // why not, when there is no hold
  };

  // Made only through make(): a hold keeps its table alive through shared_from_this.
  class MadeByMake {
    friend class NodeLocks;
    MadeByMake() = default;
  };
  NodeLocks(MadeByMake, HidrawSystem& system) : system_(system) {}

  static std::shared_ptr<NodeLocks> make(HidrawSystem& system);
  Taken take(const std::string& devnode);

 private:
  void release(const std::string& devnode);

  struct Held {
    int fd = -1;
    int handles = 0;
  };
  HidrawSystem& system_;
  std::mutex mutex_;  // guards held_; a lock is let go under it, so a take never meets a closing one
  std::map<std::string, Held> held_;
};

// "the controller is busy: process 4321 (lumivane-station) holds it".
std::string busyText(const std::optional<LockHolder>& holder);

OpenResult openHidraw(HidrawSystem& system, const std::shared_ptr<NodeLocks>& locks, const HidrawNode& node,
                      CollectionChoice choice, Access access, const UsbIdentity& identity);

// The node's report descriptor through its handle; nullopt (errno set) when
// the node does not give it. HIDIOCGRDESC takes at most
// HID_MAX_DESCRIPTOR_SIZE - 1 bytes, while the USB driver accepts a descriptor
// of the full size: one that long is read from the node's sysfs copy (under
// `syspath`), once the handle has shown that the node is still there.
std::optional<std::vector<std::uint8_t>> readReportDescriptor(HidrawSystem& system, int fd,
                                                              const std::string& syspath);

}  // namespace hid
