#include "platform/hid/hidraw_host.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include "platform/hid/hardware_id.h"
#include "platform/hid/hidraw_device.h"

namespace hid {
namespace {

struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
  void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// The monitor thread checks its stop signal at least this often.
constexpr int kMonitorPollMs = 200;

std::optional<InterfaceInfo> describe(udev_device* dev) {
  const char* node = udev_device_get_devnode(dev);
  const char* sys = udev_device_get_syspath(dev);
  if (!node || !sys) return std::nullopt;
  const auto identity = usbIdentityFromSysfs(sys);
  if (!identity) return std::nullopt;
  return InterfaceInfo{node, hardwareIdText(*identity), identity->physicalPath};
}

class HidrawHost final : public Host {
 public:
  HidrawHost() : udev_(udev_new()) {}

  ~HidrawHost() override {
    stopMonitor();
  }

  std::vector<InterfaceInfo> enumerate() override {
    std::vector<InterfaceInfo> out;
    if (!udev_) return out;
    std::lock_guard guard(udevMutex_);
    UdevPtr<udev_enumerate> e(udev_enumerate_new(udev_.get()));
    if (!e) return out;
    udev_enumerate_add_match_subsystem(e.get(), "hidraw");
    udev_enumerate_scan_devices(e.get());
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e.get())) {
      UdevPtr<udev_device> dev(
          udev_device_new_from_syspath(udev_.get(), udev_list_entry_get_name(entry)));
      if (!dev) continue;
      if (auto info = describe(dev.get())) out.push_back(std::move(*info));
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
      const std::string name = path.substr(path.rfind('/') + 1);
      UdevPtr<udev_device> dev(
          udev_device_new_from_subsystem_sysname(udev_.get(), "hidraw", name.c_str()));
      if (dev) {
        if (const char* sys = udev_device_get_syspath(dev.get())) {
          if (auto id = usbIdentityFromSysfs(sys)) identity = *id;
        }
      }
    }
    return openHidraw(path, access, identity);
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
    if (monitorThread_.joinable() || !udev_) return;
    UdevPtr<udev_monitor> monitor(udev_monitor_new_from_netlink(udev_.get(), "udev"));
    if (!monitor) return;
    udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr);
    if (udev_monitor_enable_receiving(monitor.get()) < 0) return;
    stopFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stopFd_ < 0) return;
    monitorThread_ = std::thread([this, m = std::move(monitor)]() mutable { runMonitor(m.get()); });
  }

  void stopMonitor() {
    std::lock_guard guard(monitorMutex_);
    if (!monitorThread_.joinable()) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto put = ::write(stopFd_, &one, sizeof one);
    monitorThread_.join();
    ::close(stopFd_);
  }

  void runMonitor(udev_monitor* monitor) {
    const int fd = udev_monitor_get_fd(monitor);
    for (;;) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd_, POLLIN, 0}};
      const int r = ::poll(fds, 2, kMonitorPollMs);
      if (r < 0 && errno != EINTR) return;
      if (fds[1].revents & POLLIN) return;
      if (!(fds[0].revents & POLLIN)) continue;
      UdevPtr<udev_device> dev(udev_monitor_receive_device(monitor));
      if (!dev) continue;
      const char* action = udev_device_get_action(dev.get());
      const char* node = udev_device_get_devnode(dev.get());
      if (!action || !node) continue;
      const std::string_view a(action);
      if (a != "add" && a != "remove") continue;
      const Notice notice{a == "add" ? NoticeKind::Arrival : NoticeKind::Removal, node};
      std::vector<NoticeHandler> copy;
      {
        std::lock_guard guard(handlersMutex_);
        for (auto& [id, h] : handlers_) copy.push_back(h);
      }
      for (auto& h : copy) h(notice);
    }
  }

  UdevPtr<udev> udev_;
  std::mutex udevMutex_;
  std::mutex handlersMutex_;
  std::map<int, NoticeHandler> handlers_;
  int nextHandler_ = 1;
  std::mutex monitorMutex_;
  std::thread monitorThread_;
  int stopFd_ = -1;
};

}  // namespace

std::unique_ptr<Host> makeHidrawHost() { return std::make_unique<HidrawHost>(); }

}  // namespace hid
