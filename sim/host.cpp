#include "sim/host.h"

#include <charconv>
#include <cstdio>

namespace sim {
namespace {

class SimDevice final : public hid::Device {
 public:
  SimDevice(std::shared_ptr<Controller> c, int iface, std::uint64_t generation,
            hid::Access access, hid::Capabilities caps)
      : controller_(std::move(c)),
        iface_(iface),
        generation_(generation),
        access_(access),
        caps_(caps) {}

  std::optional<hid::Capabilities> capabilities() override {
    if (!alive()) return std::nullopt;
    return caps_;
  }

  bool getFeature(std::span<std::uint8_t> report) override {
    return alive() && controller_->getFeature(iface_, report);
  }

  bool setFeature(std::span<const std::uint8_t> report) override {
    return alive() && controller_->setFeature(iface_, report);
  }

  hid::ReadResult readInput(std::span<std::uint8_t> report, platform::Duration timeout) override {
    if (access_ != hid::Access::Read) return {hid::ReadStatus::Failed, 0};
    return controller_->readInput(iface_, report, timeout, generation_, cancels_, seenCancels_);
  }

  bool writeOutput(std::span<const std::uint8_t> report, platform::Duration) override {
    // The system takes output reports of exactly the interface's length.
    if (access_ != hid::Access::Write || report.size() != caps_.outputReportByteLength) {
      return false;
    }
    return alive() && controller_->writeOutput(iface_, report);
  }

  bool manufacturerString(std::span<std::uint8_t, hid::kManufacturerStringBytes> out) override {
    if (!alive()) {
      std::fill(out.begin(), out.end(), std::uint8_t{0});
      return false;
    }
    return controller_->manufacturerString(out);
  }

  bool indexedString(std::uint8_t index,
                     std::span<std::uint8_t, hid::kIndexedStringBytes> out) override {
    if (!alive()) {
      std::fill(out.begin(), out.end(), std::uint8_t{0});
      return false;
    }
    return controller_->indexedString(index, out);
  }

  void cancelIo() override {
    ++cancels_;
    controller_->wakeReaders();
  }

 private:
  bool alive() const { return controller_->present() && controller_->generation() == generation_; }

  std::shared_ptr<Controller> controller_;
  int iface_;
  std::uint64_t generation_;
  hid::Access access_;
  hid::Capabilities caps_;
  std::atomic<int> cancels_{0};
  std::atomic<int> seenCancels_{0};
};

// Paths look like "sim:c<controller>/g<generation>/if<interface>".
struct ParsedPath {
  std::size_t controller = 0;
  std::uint64_t generation = 0;
  std::size_t iface = 0;
};

std::optional<ParsedPath> parsePath(std::string_view path) {
  ParsedPath p;
  const auto take = [&](std::string_view prefix, auto& value) {
    if (!path.starts_with(prefix)) return false;
    path.remove_prefix(prefix.size());
    const auto [end, ec] = std::from_chars(path.data(), path.data() + path.size(), value);
    if (ec != std::errc{}) return false;
    path.remove_prefix(static_cast<std::size_t>(end - path.data()));
    return true;
  };
  if (!take("sim:c", p.controller) || !take("/g", p.generation) || !take("/if", p.iface) ||
      !path.empty()) {
    return std::nullopt;
  }
  return p;
}

}  // namespace

Host::Host(std::shared_ptr<Controller> controller) { addController(std::move(controller)); }

Host::~Host() {
  *alive_ = false;
  std::lock_guard guard(mutex_);
  for (auto& e : entries_) e.controller->removePresenceListener(e.listener);
}

void Host::addController(std::shared_ptr<Controller> controller) {
  std::size_t index;
  {
    std::lock_guard guard(mutex_);
    index = entries_.size();
    entries_.push_back({controller, 0});
  }
  const int listener = controller->addPresenceListener(
      [this, index, alive = std::weak_ptr<bool>(alive_)](bool present) {
        if (auto a = alive.lock(); a && *a) announce(index, present);
      });
  {
    std::lock_guard guard(mutex_);
    entries_[index].listener = listener;
  }
  if (controller->present()) announce(index, true);
}

std::vector<std::shared_ptr<Controller>> Host::controllers() const {
  std::lock_guard guard(mutex_);
  std::vector<std::shared_ptr<Controller>> out;
  for (const auto& e : entries_) out.push_back(e.controller);
  return out;
}

std::string Host::makePath(std::size_t index, std::uint64_t generation, std::size_t iface) const {
  char text[64];
  std::snprintf(text, sizeof text, "sim:c%zu/g%llu/if%zu", index,
                static_cast<unsigned long long>(generation), iface);
  return text;
}

std::string Host::pathOf(const Controller& controller, std::size_t iface) const {
  std::lock_guard guard(mutex_);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].controller.get() == &controller) {
      return makePath(i, controller.generation(), iface);
    }
  }
  return {};
}

std::vector<hid::InterfaceInfo> Host::enumerate() {
  std::vector<hid::InterfaceInfo> out;
  for (std::size_t i = 0; const auto& c : controllers()) {
    if (c->present()) {
      const auto gen = c->generation();
      const auto specs = c->interfaces();
      for (std::size_t k = 0; k < specs.size(); ++k) {
        out.push_back({makePath(i, gen, k), specs[k].hardwareId, "sim:c" + std::to_string(i)});
      }
    }
    ++i;
  }
  return out;
}

std::unique_ptr<hid::Device> Host::open(const std::string& path, hid::Access access) {
  const auto parsed = parsePath(path);
  if (!parsed) return nullptr;
  std::shared_ptr<Controller> c;
  {
    std::lock_guard guard(mutex_);
    if (parsed->controller >= entries_.size()) return nullptr;
    c = entries_[parsed->controller].controller;
  }
  if (!c->present() || c->generation() != parsed->generation) return nullptr;
  const auto specs = c->interfaces();
  if (parsed->iface >= specs.size()) return nullptr;
  const auto& spec = specs[parsed->iface];
  if (spec.refuseOpen || (access == hid::Access::Read && spec.refuseReadAccess)) return nullptr;
  return std::make_unique<SimDevice>(c, static_cast<int>(parsed->iface), parsed->generation,
                                     access, spec.caps);
}

hid::NoticeSubscription Host::subscribe(hid::NoticeHandler handler) {
  int id;
  {
    std::lock_guard guard(mutex_);
    id = nextHandler_++;
    handlers_[id] = std::move(handler);
  }
  return hid::NoticeSubscription([this, id, alive = std::weak_ptr<bool>(alive_)] {
    if (auto a = alive.lock(); a && *a) {
      std::lock_guard guard(mutex_);
      handlers_.erase(id);
    }
  });
}

void Host::announce(std::size_t index, bool present) {
  std::vector<hid::NoticeHandler> handlers;
  std::shared_ptr<Controller> c;
  {
    std::lock_guard guard(mutex_);
    for (auto& [id, h] : handlers_) handlers.push_back(h);
    c = entries_[index].controller;
  }
  const auto count = c->interfaces().size();
  const auto gen = c->generation();
  for (std::size_t k = 0; k < count; ++k) {
    const hid::Notice notice{present ? hid::NoticeKind::Arrival : hid::NoticeKind::Removal,
                             makePath(index, gen, k)};
    for (auto& h : handlers) h(notice);
  }
}

}  // namespace sim
