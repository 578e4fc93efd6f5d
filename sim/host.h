#pragma once
// The simulated HID host: serves the interfaces of one or more simulated
// controllers (and their decoys) through the station's hid::Host interface.
// Each arrival gives the interfaces new paths, as re-enumeration does.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/hid/host.h"
#include "sim/controller.h"

namespace sim {

class Host final : public hid::Host {
 public:
  Host() = default;
  explicit Host(std::shared_ptr<Controller> controller);
  ~Host() override;

  // Adds a controller as if plugged in now (arrival notices when present).
  void addController(std::shared_ptr<Controller> controller);
  std::vector<std::shared_ptr<Controller>> controllers() const;

  std::vector<hid::InterfaceInfo> enumerate() override;
  std::unique_ptr<hid::Device> open(const std::string& path, hid::Access access) override;
  std::unique_ptr<hid::Device> openTouchInput(const std::string& path) override;
  bool simulated() const override { return true; }
  hid::NoticeSubscription subscribe(hid::NoticeHandler handler) override;

  // The interface path as enumerate() gives it now (for tests).
  std::string pathOf(const Controller& controller, std::size_t iface) const;

 private:
  struct Entry {
    std::shared_ptr<Controller> controller;
    int listener = 0;
  };
  // What the system presents of controller `index`: each interface, or each
  // top-level collection of an interface of several.
  std::vector<hid::InterfaceInfo> presented(std::size_t index, const Controller& c) const;
  void announce(std::size_t index, bool present);
  std::string makePath(std::size_t index, std::uint64_t generation, std::size_t iface,
                       std::optional<std::size_t> collection = std::nullopt) const;
  // The device at `path` (nullptr when there is none); `touchScreen` picks the
  // touch-screen collection of the path's interface when it has collections.
  std::unique_ptr<hid::Device> openDevice(const std::string& path, hid::Access access,
                                          bool touchScreen);

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::map<int, hid::NoticeHandler> handlers_;
  int nextHandler_ = 1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sim
