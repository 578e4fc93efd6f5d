#include "platform/hid/hidraw_host.h"

#include <fcntl.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/hid/hardware_id.h"
#include "platform/hid/hid_trace.h"
#include "platform/hid/hidraw_device.h"
#include "platform/hid/report_descriptor.h"

namespace hid {
namespace {

// The monitor thread checks its stop signal at least this often.
constexpr int kMonitorPollMs = 200;
// How long a subscription waits for the monitor thread to listen.
constexpr auto kMonitorStartLimit = std::chrono::seconds(2);

// hidraw0, hidraw1, ... in number order, as the system's index order.
unsigned nodeNumber(const std::string& devnode) {
  unsigned n = 0;
  const auto at = devnode.find_last_not_of("0123456789");
  const char* first = devnode.data() + (at == std::string::npos ? 0 : at + 1);
  std::from_chars(first, devnode.data() + devnode.size(), n);
  return n;
}

class HidrawHost final : public Host {
 public:
  explicit HidrawHost(HidrawSystem& system) : system_(system), locks_(NodeLocks::make(system)) {}

  ~HidrawHost() override { stopMonitor(); }

  std::vector<InterfaceInfo> enumerate() override {
    std::vector<InterfaceInfo> out;
    // A context of this call's own: callers run on several threads, and no
    // libudev object may pass between them.
    const auto session = system_.udevSession();
    if (!session) return out;
    auto nodes = session->hidrawNodes();
    std::stable_sort(nodes.begin(), nodes.end(), [](const HidrawNode& a, const HidrawNode& b) {
      return nodeNumber(a.devnode) < nodeNumber(b.devnode);
    });
    for (const auto& node : nodes) {
      auto infos = describe(node);
      out.insert(out.end(), std::make_move_iterator(infos.begin()),
                 std::make_move_iterator(infos.end()));
    }
    return out;
  }

  std::unique_ptr<Device> open(const std::string& path, Access access) override {
    const auto parsed = parseHidrawPath(path);
    if (!parsed) return refused(path, "it is not a hidraw interface");
    const auto node = nodeOf(parsed->devnode);
    auto result = openHidraw(system_, locks_, node, {parsed->collection, false}, access, identityOf(node));
    noteOpen(path, result.error);
    return std::move(result.device);
  }

  std::unique_ptr<Device> openTouchInput(const std::string& path) override {
    const auto parsed = parseHidrawPath(path);
    if (!parsed) return refused(path, "it is not a hidraw interface");
    const auto node = nodeOf(parsed->devnode);
    auto result = openHidraw(system_, locks_, node, {std::nullopt, true}, Access::Read, identityOf(node));
    return std::move(result.device);
  }

  std::string openError(const std::string& path) const override {
    std::lock_guard guard(stateMutex_);
    const auto it = openErrors_.find(path);
    return it == openErrors_.end() ? std::string() : it->second;
  }

  NoticeSubscription subscribe(NoticeHandler handler) override {
    int id;
    {
      std::lock_guard guard(stateMutex_);
      id = nextHandler_++;
      handlers_[id] = std::move(handler);
    }
    startMonitor();
    return NoticeSubscription([this, id] {
      std::lock_guard guard(stateMutex_);
      handlers_.erase(id);
    });
  }

 private:
  enum class MonitorState { Off, Starting, Listening, Failed };

  std::unique_ptr<Device> refused(const std::string& path, const std::string& why) {
    traceNote(path, "cannot be opened: " + why);
    noteOpen(path, why);
    return nullptr;
  }

  void noteOpen(const std::string& path, const std::string& error) {
    std::lock_guard guard(stateMutex_);
    if (error.empty()) {
      openErrors_.erase(path);
    } else {
      openErrors_[path] = error;
    }
  }

  // The node with its sysfs folder; without one when udev does not know it.
  HidrawNode nodeOf(const std::string& devnode) {
    const auto session = system_.udevSession();
    if (!session) return {devnode, {}};
    auto node = session->hidrawNode(devnode.substr(devnode.rfind('/') + 1));
    return node ? std::move(*node) : HidrawNode{devnode, {}};
  }

  UsbIdentity identityOf(const HidrawNode& node) {
    if (node.syspath.empty()) return {};
    return system_.usbIdentity(node.syspath).value_or(UsbIdentity{});
  }

  // The descriptor from sysfs, which needs no access to the node; else from
  // the node itself.
  std::optional<std::vector<std::uint8_t>> descriptorOf(const HidrawNode& node) {
    if (auto bytes = system_.reportDescriptorFile(node.syspath)) return bytes;
    const SystemFd fd(system_, system_.open(node.devnode.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    return readReportDescriptor(system_, fd.get(), node.syspath);
  }

  // One interface per top-level collection when the node has several, as
  // Windows presents them; a node whose descriptor cannot be read is still
  // listed, so that a failed open can say why.
  std::vector<InterfaceInfo> describe(const HidrawNode& node) {
    std::vector<InterfaceInfo> out;
    const auto identity = system_.usbIdentity(node.syspath);
    if (!identity) return out;
    std::size_t collections = 1;
    if (const auto bytes = descriptorOf(node)) {
      collections = std::max<std::size_t>(parseReportDescriptor(*bytes).collections.size(), 1);
    }
    std::vector<std::string> paths;
    for (std::size_t k = 0; k < collections; ++k) {
      const auto which = collections > 1 ? std::optional<std::size_t>(k) : std::nullopt;
      const auto path = hidrawPathText({node.devnode, which});
      const auto number = which ? std::optional<int>(static_cast<int>(k + 1)) : std::nullopt;
      out.push_back(
          {path, hardwareIdText(*identity, number), identity->physicalPath, identity->portPath});
      paths.push_back(path);
    }
    std::lock_guard guard(stateMutex_);
    knownPaths_[node.devnode] = std::move(paths);
    return out;
  }

  void startMonitor() {
    std::unique_lock lock(monitorMutex_);
    if (monitorThread_.joinable()) {
      if (monitorState_ != MonitorState::Failed) return;
      monitorThread_.join();
      system_.close(stopFd_);
    }
    stopFd_ = system_.eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stopFd_ < 0) return;
    monitorState_ = MonitorState::Starting;
    monitorThread_ = std::thread([this] { runMonitor(); });
    // Notices count from the return of the subscription.
    platform::clock().waitFor(lock, monitorCv_, kMonitorStartLimit,
                              [this] { return monitorState_ != MonitorState::Starting; });
  }

  void stopMonitor() {
    std::thread thread;
    int stopFd = -1;
    {
      std::lock_guard guard(monitorMutex_);
      if (!monitorThread_.joinable()) return;
      thread = std::move(monitorThread_);
      stopFd = stopFd_;
    }
    signalEvent(system_, stopFd);
    // Not under the lock: the thread reports its end under it.
    thread.join();
    system_.close(stopFd);
  }

  void setMonitorState(MonitorState state) {
    {
      std::lock_guard guard(monitorMutex_);
      monitorState_ = state;
    }
    monitorCv_.notify_all();
  }

  // The monitor and its context are made, used and released on this thread.
  void runMonitor() {
    auto monitor = system_.udevMonitor();
    if (!monitor) {
      setMonitorState(MonitorState::Failed);
      return;
    }
    setMonitorState(MonitorState::Listening);
    const int fd = monitor->fd();
    for (;;) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd_, POLLIN, 0}};
      const int r = system_.poll(fds, kMonitorPollMs);
      if (r < 0 && errno != EINTR) break;
      if (fds[1].revents & POLLIN) break;
      if (!(fds[0].revents & POLLIN)) continue;
      if (const auto event = monitor->receive()) announce(*event);
    }
    setMonitorState(MonitorState::Off);
  }

  void announce(const NodeEvent& event) {
    std::vector<std::string> paths;
    if (event.action == NodeAction::Added) {
      for (const auto& info : describe(event.node)) paths.push_back(info.path);
    } else {
      // The node is gone and so is its descriptor: its collections are the
      // ones last seen.
      std::lock_guard guard(stateMutex_);
      const auto it = knownPaths_.find(event.node.devnode);
      if (it != knownPaths_.end()) {
        paths = std::move(it->second);
        knownPaths_.erase(it);
      } else {
        paths.push_back(event.node.devnode);
      }
    }
    const auto kind = event.action == NodeAction::Added ? NoticeKind::Arrival : NoticeKind::Removal;
    std::vector<NoticeHandler> copy;
    {
      std::lock_guard guard(stateMutex_);
      for (auto& [id, h] : handlers_) copy.push_back(h);
    }
    for (const auto& path : paths) {
      for (auto& h : copy) h(Notice{kind, path});
    }
  }

  HidrawSystem& system_;
  // Shared with the devices opened, which may outlive the host.
  std::shared_ptr<NodeLocks> locks_;
  mutable std::mutex stateMutex_;  // guards the handlers, the known paths and the open errors
  std::map<int, NoticeHandler> handlers_;
  int nextHandler_ = 1;
  std::map<std::string, std::vector<std::string>> knownPaths_;  // node -> its interface paths
  std::map<std::string, std::string> openErrors_;
  std::mutex monitorMutex_;
  std::condition_variable monitorCv_;
  MonitorState monitorState_ = MonitorState::Off;
  std::thread monitorThread_;
  int stopFd_ = -1;
};

}  // namespace

std::unique_ptr<Host> makeHidrawHost(HidrawSystem& system) {
  return std::make_unique<HidrawHost>(system);
}
std::unique_ptr<Host> makeHidrawHost() { return makeHidrawHost(systemHidraw()); }

}  // namespace hid
