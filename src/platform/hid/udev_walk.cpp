/*
 * Lists the hidraw nodes, looks one up by its sysname and turns udev events into add and remove
 * notices. Each factory makes a new context and moves it into the object it returns. Sessions and
 * monitors pass their devices through nodeOf, so a device that lacks a device node or a sysfs path
 * is left out. The contexts, enumerations, devices and monitors sit in a UdevPtr, which drops the
 * reference on every return path.
 */
#include "platform/hid/udev_walk.h"

#include <libudev.h>

#include <string_view>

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

std::optional<HidrawNode> nodeOf(udev_device* dev) {
  const char* node = udev_device_get_devnode(dev);
  const char* sys = udev_device_get_syspath(dev);
  if (!node || !sys) return std::nullopt;
  return HidrawNode{node, sys};
}

class LibudevSession final : public UdevSession {
 public:
  explicit LibudevSession(UdevPtr<udev> context) : udev_(std::move(context)) {}

  std::vector<HidrawNode> hidrawNodes() override {
    std::vector<HidrawNode> out;
    UdevPtr<udev_enumerate> e(udev_enumerate_new(udev_.get()));
    if (!e) return out;
    udev_enumerate_add_match_subsystem(e.get(), "hidraw");
    udev_enumerate_scan_devices(e.get());
    udev_list_entry* entry = nullptr;
    // The entries belong to the enumeration, so it has to stay alive for the whole loop; the name
    // of each entry is a sysfs path.
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e.get())) {
      UdevPtr<udev_device> dev(
          udev_device_new_from_syspath(udev_.get(), udev_list_entry_get_name(entry)));
      // A device can be unplugged between the scan and this lookup; it is skipped and the others
      // are still listed.
      if (!dev) continue;
      if (auto node = nodeOf(dev.get())) out.push_back(std::move(*node));
    }
    return out;
  }

  std::optional<HidrawNode> hidrawNode(const std::string& sysname) override {
    UdevPtr<udev_device> dev(
        udev_device_new_from_subsystem_sysname(udev_.get(), "hidraw", sysname.c_str()));
    if (!dev) return std::nullopt;
    return nodeOf(dev.get());
  }

 private:
  UdevPtr<udev> udev_;
};

class LibudevMonitor final : public UdevMonitor {
 public:
  LibudevMonitor(UdevPtr<udev> context, UdevPtr<udev_monitor> monitor)
      : udev_(std::move(context)), monitor_(std::move(monitor)) {}

  int fd() const override { return udev_monitor_get_fd(monitor_.get()); }

  // Gives nullopt also for an event that is read and dropped, such as "change", so nullopt does
  // not mean that the queue is empty.
  std::optional<NodeEvent> receive() override {
    UdevPtr<udev_device> dev(udev_monitor_receive_device(monitor_.get()));
    if (!dev) return std::nullopt;
    const char* action = udev_device_get_action(dev.get());
    auto node = nodeOf(dev.get());
    if (!action || !node) return std::nullopt;
    const std::string_view a(action);
    if (a != "add" && a != "remove") return std::nullopt;
    return NodeEvent{a == "add" ? NodeAction::Added : NodeAction::Removed, std::move(*node)};
  }

 private:
  // Declared first, released last: the monitor holds a reference into it.
  UdevPtr<udev> udev_;
  UdevPtr<udev_monitor> monitor_;
};

}  // namespace

std::unique_ptr<UdevSession> makeUdevSession() {
  UdevPtr<udev> context(udev_new());
  if (!context) return nullptr;
  return std::make_unique<LibudevSession>(std::move(context));
}

std::unique_ptr<UdevMonitor> makeUdevMonitor() {
  UdevPtr<udev> context(udev_new());
  if (!context) return nullptr;
  UdevPtr<udev_monitor> monitor(udev_monitor_new_from_netlink(context.get(), "udev"));
  if (!monitor) return nullptr;
  // The filter goes in before receiving is enabled, so that events of other subsystems are not
  // queued in between.
  udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr);
  if (udev_monitor_enable_receiving(monitor.get()) < 0) return nullptr;
  return std::make_unique<LibudevMonitor>(std::move(context), std::move(monitor));
}

}  // namespace hid
