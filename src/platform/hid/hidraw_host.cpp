#include "platform/hid/hidraw_host.h"

#include <sys/eventfd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include "platform/hid/hardware_id.h"
#include "platform/hid/hidraw_device.h"

namespace hid {
namespace {

// The monitor thread checks its stop signal at least this often.
constexpr int kMonitorPollMs = 200;

class HidrawHost final : public Host {
 public:
  explicit HidrawHost(HidrawSystem& system) : system_(system), udev_(system.udevSession()) {}

  ~HidrawHost() override { stopMonitor(); }

  std::vector<InterfaceInfo> enumerate() override {
    std::vector<InterfaceInfo> out;
    if (!udev_) return out;
    std::lock_guard guard(udevMutex_);
    for (const auto& node : udev_->hidrawNodes()) {
      const auto identity = system_.usbIdentity(node.syspath);
      if (!identity) continue;
      out.push_back({node.devnode, hardwareIdText(*identity), identity->physicalPath});
    }
    // hidraw0, hidraw1, ... in number order, as the system's index order.
    std::sort(out.begin(), out.end(), [](const InterfaceInfo& a, const InterfaceInfo& b) {
      return a.path.size() != b.path.size() ? a.path.size() < b.path.size() : a.path < b.path;
    });
    return out;
  }

  std::unique_ptr<Device> open(const std::string& path, Access access) override {
    if (!path.starts_with("/dev/hidraw")) return nullptr;
    UsbIdentity identity;
    if (udev_) {
      std::lock_guard guard(udevMutex_);
      if (const auto node = udev_->hidrawNode(path.substr(path.rfind('/') + 1))) {
        if (auto id = system_.usbIdentity(node->syspath)) identity = *id;
      }
    }
    return openHidraw(system_, path, access, identity);
  }

  NoticeSubscription subscribe(NoticeHandler handler) override {
    int id;
    {
      std::lock_guard guard(handlersMutex_);
      id = nextHandler_++;
      handlers_[id] = std::move(handler);
    }
    startMonitor();
    return NoticeSubscription([this, id] {
      std::lock_guard guard(handlersMutex_);
      handlers_.erase(id);
    });
  }

 private:
  void startMonitor() {
    std::lock_guard guard(monitorMutex_);
    if (monitorThread_.joinable()) return;
    auto monitor = system_.udevMonitor();
    if (!monitor) return;
    stopFd_ = system_.eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stopFd_ < 0) return;
    monitorThread_ = std::thread([this, m = std::move(monitor)]() mutable { runMonitor(*m); });
  }

  void stopMonitor() {
    std::lock_guard guard(monitorMutex_);
    if (!monitorThread_.joinable()) return;
    std::uint64_t one = 1;
    [[maybe_unused]] const auto put = system_.write(
        stopFd_, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&one),
                                               sizeof one));
    monitorThread_.join();
    system_.close(stopFd_);
  }

  void runMonitor(UdevMonitor& monitor) {
    const int fd = monitor.fd();
    for (;;) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd_, POLLIN, 0}};
      const int r = system_.poll(fds, kMonitorPollMs);
      if (r < 0 && errno != EINTR) return;
      if (fds[1].revents & POLLIN) return;
      if (!(fds[0].revents & POLLIN)) continue;
      const auto event = monitor.receive();
      if (!event) continue;
      const Notice notice{event->action == NodeAction::Added ? NoticeKind::Arrival
                                                             : NoticeKind::Removal,
                          event->node.devnode};
      std::vector<NoticeHandler> copy;
      {
        std::lock_guard guard(handlersMutex_);
        for (auto& [id, h] : handlers_) copy.push_back(h);
      }
      for (auto& h : copy) h(notice);
    }
  }

  HidrawSystem& system_;
  std::unique_ptr<UdevSession> udev_;
  std::mutex udevMutex_;
  std::mutex handlersMutex_;
  std::map<int, NoticeHandler> handlers_;
  int nextHandler_ = 1;
  std::mutex monitorMutex_;
  std::thread monitorThread_;
  int stopFd_ = -1;
};

}  // namespace

std::unique_ptr<Host> makeHidrawHost(HidrawSystem& system) {
  return std::make_unique<HidrawHost>(system);
}
std::unique_ptr<Host> makeHidrawHost() { return makeHidrawHost(systemHidraw()); }

}  // namespace hid
