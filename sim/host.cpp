#include "sim/host.h"

#include <charconv>
#include <cstdio>
#include <set>

#include "platform/hid/hardware_id.h"
#include "platform/hid/report_descriptor.h"

namespace sim {
namespace {

// An open handle on one interface or one collection of it. Feature, output and string requests
// first check alive(), so a handle from an earlier generation fails instead of reaching the
// controller that came back.
class SimDevice final : public hid::Device {
 public:
  // `inputIds`: the input reports of the collection this device stands for;
  // nullopt for a whole interface.
  SimDevice(std::shared_ptr<Controller> c, int iface, std::uint64_t generation,
            hid::Access access, hid::Capabilities caps,
            std::optional<std::set<std::uint8_t>> inputIds = std::nullopt)
      : controller_(std::move(c)),
        iface_(iface),
        generation_(generation),
        access_(access),
        caps_(caps),
        inputIds_(std::move(inputIds)) {}

  // A handle that is no longer alive reports no capabilities, though its stored copy still exists.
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

  // There is no alive() check here; the generation goes along to the controller's own readInput
  // instead. A handle opened for anything but reading fails at once.
  hid::ReadResult readInput(std::span<std::uint8_t> report, platform::Duration timeout) override {
    if (access_ != hid::Access::Read) return {hid::ReadStatus::Failed, 0};
    auto& clock = platform::clock();
    // The deadline is fixed once, so skipped reports of other collections use up the caller's
    // time: with a 100 ms timeout, one arriving after 30 ms leaves 70 ms for the next wait.
    const auto deadline = clock.now() + timeout;
    for (;;) {
      const auto result = controller_->readInput(iface_, report, deadline - clock.now(),
                                                 generation_, cancels_, seenCancels_);
      // The interface's other collections' reports are theirs, not this device's.
      if (result.status != hid::ReadStatus::Ok || !inputIds_ ||
          (result.bytes > 0 && inputIds_->contains(report[0]))) {
        return result;
      }
    }
  }

  bool writeOutput(std::span<const std::uint8_t> report, platform::Duration) override {
    // The system takes output reports of exactly the interface's length.
    if (access_ != hid::Access::Write || report.size() != caps_.outputReportByteLength) {
      return false;
    }
    return alive() && controller_->writeOutput(iface_, report);
  }

  bool manufacturerString(std::span<std::uint8_t, hid::kManufacturerStringBytes> out) override {
    // The buffer is cleared on failure, so the caller doesn't read stale text from it.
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

  // The count goes up before the wake, so a reader woken by it can already see the change.
  void cancelIo() override {
    ++cancels_;
    controller_->wakeReaders();
  }

 private:
  // Presence alone is not enough: a controller unplugged and plugged in again is present, but
  // under another generation.
  bool alive() const { return controller_->present() && controller_->generation() == generation_; }

  std::shared_ptr<Controller> controller_;
  int iface_;
  std::uint64_t generation_;
  hid::Access access_;
  hid::Capabilities caps_;
  std::optional<std::set<std::uint8_t>> inputIds_;
  std::atomic<int> cancels_{0};
  std::atomic<int> seenCancels_{0};
};

// Paths look like "sim:c<controller>/g<generation>/if<interface>", with
// "/col<n>" (n from 1) for a collection of an interface of several.
struct ParsedPath {
  std::size_t controller = 0;
  std::uint64_t generation = 0;
  std::size_t iface = 0;
  std::optional<std::size_t> collection;  // 0-based
};

// Accepts a path only when the whole text is used up. "sim:c0/g3/if1/col2" gives controller 0,
// generation 3, interface 1 and collection 1, since the path counts collections from 1 and the
// result from 0. Missing digits, a number too large for its field, "/col0" or trailing text give
// nullopt.
std::optional<ParsedPath> parsePath(std::string_view path) {
  ParsedPath p;
  // Consumes the prefix and the number behind it from the front of path, so the calls must follow
  // the order of the parts.
  const auto take = [&](std::string_view prefix, auto& value) {
    if (!path.starts_with(prefix)) return false;
    path.remove_prefix(prefix.size());
    const auto [end, ec] = std::from_chars(path.data(), path.data() + path.size(), value);
    if (ec != std::errc{}) return false;
    path.remove_prefix(static_cast<std::size_t>(end - path.data()));
    return true;
  };
  if (!take("sim:c", p.controller) || !take("/g", p.generation) || !take("/if", p.iface)) {
    return std::nullopt;
  }
  if (std::size_t n = 0; path.starts_with("/col")) {
    if (!take("/col", n) || n == 0) return std::nullopt;
    p.collection = n - 1;
  }
  if (!path.empty()) return std::nullopt;
  return p;
}

// The top-level collections of an interface that has several; empty for an
// interface the system presents whole.
std::vector<hid::TopLevelCollection> collectionsOf(const InterfaceSpec& spec) {
  if (spec.descriptor.empty()) return {};
  auto collections = hid::parseReportDescriptor(spec.descriptor).collections;
  // A single collection counts as a whole interface, so its path gets no "/col" part.
  if (collections.size() < 2) return {};
  return collections;
}

// A collection without input reports gives an empty set, which lets no report through in
// readInput; only a missing set turns the filter off.
std::set<std::uint8_t> inputIdsOf(const hid::TopLevelCollection& c) {
  std::set<std::uint8_t> ids;
  for (const auto& [id, length] : c.input) ids.insert(id);
  return ids;
}

}  // namespace

Host::Host(std::shared_ptr<Controller> controller) { addController(std::move(controller)); }

// The flag is cleared first, so listeners and subscriptions that run from here on do nothing.
// Subscriptions may outlive the host, because they hold the flag only weakly.
Host::~Host() {
  *alive_ = false;
  std::lock_guard guard(mutex_);
  for (auto& e : entries_) e.controller->removePresenceListener(e.listener);
}

// The entry goes in before the listener is added, because announce looks the controller up by this
// index. The listener is added without the lock, which announce takes itself and which is not
// recursive. Entries are not removed, so an index stays valid for the host's life.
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

std::string Host::makePath(std::size_t index, std::uint64_t generation, std::size_t iface,
                           std::optional<std::size_t> collection) const {
  char text[80];
  const int n = std::snprintf(text, sizeof text, "sim:c%zu/g%llu/if%zu", index,
                              static_cast<unsigned long long>(generation), iface);
  if (collection) {
    std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "/col%zu", *collection + 1);
  }
  return text;
}

// Gives the path without a collection part, or an empty string for an unknown controller. On an
// interface of several collections, open() refuses such a path, while openTouchInput() finds the
// touch screen from it.
std::string Host::pathOf(const Controller& controller, std::size_t iface) const {
  std::lock_guard guard(mutex_);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].controller.get() == &controller) {
      return makePath(i, controller.generation(), iface);
    }
  }
  return {};
}

std::vector<hid::InterfaceInfo> Host::presented(std::size_t index, const Controller& c) const {
  std::vector<hid::InterfaceInfo> out;
  const auto gen = c.generation();
  const auto specs = c.interfaces();
  const std::string physical = "sim:c" + std::to_string(index);
  // Each simulated controller sits on a port of its own, and stays there when it restarts.
  const std::string port = "sim:port" + std::to_string(index + 1);
  for (std::size_t k = 0; k < specs.size(); ++k) {
    const auto collections = collectionsOf(specs[k]);
    if (collections.empty()) {
      out.push_back({makePath(index, gen, k), specs[k].hardwareId, physical, port});
      continue;
    }
    for (std::size_t n = 0; n < collections.size(); ++n) {
      out.push_back({makePath(index, gen, k, n),
                     hid::collectionHardwareId(specs[k].hardwareId, static_cast<int>(n + 1)),
                     physical, port});
    }
  }
  return out;
}

std::vector<hid::InterfaceInfo> Host::enumerate() {
  std::vector<hid::InterfaceInfo> out;
  for (std::size_t i = 0; const auto& c : controllers()) {
    if (c->present()) {
      auto devices = presented(i, *c);
      out.insert(out.end(), std::make_move_iterator(devices.begin()),
                 std::make_move_iterator(devices.end()));
    }
    // Absent controllers are counted too, so the index matches the one in the paths: if controller
    // 0 is unplugged, the second still shows up as "sim:c1".
    ++i;
  }
  return out;
}

std::unique_ptr<hid::Device> Host::openDevice(const std::string& path, hid::Access access,
                                              bool touchScreen) {
  const auto parsed = parsePath(path);
  if (!parsed) return nullptr;
  std::shared_ptr<Controller> c;
  {
    std::lock_guard guard(mutex_);
    if (parsed->controller >= entries_.size()) return nullptr;
    c = entries_[parsed->controller].controller;
  }
  // A path from before the last arrival is refused here, even if the same interface exists again.
  if (!c->present() || c->generation() != parsed->generation) return nullptr;
  const auto specs = c->interfaces();
  if (parsed->iface >= specs.size()) return nullptr;
  const auto& spec = specs[parsed->iface];
  if (spec.refuseOpen || (access == hid::Access::Read && spec.refuseReadAccess)) return nullptr;
  const auto collections = collectionsOf(spec);
  const auto iface = static_cast<int>(parsed->iface);
  if (collections.empty()) {
    // An interface without a descriptor of collections is presented whole,
    // and is its own touch source.
    if (parsed->collection) return nullptr;
    return std::make_unique<SimDevice>(c, iface, parsed->generation, access, spec.caps);
  }
  // Without a collection in the path, k starts one past the end and the range check below refuses
  // it. A touch request ignores the path's collection and takes the first touch-screen one.
  std::size_t k = parsed->collection.value_or(collections.size());
  if (touchScreen) {
    k = 0;
    while (k < collections.size() && !collections[k].isTouchScreen()) ++k;
  }
  if (k >= collections.size()) return nullptr;
  // The handle gets the collection's own report lengths, which writeOutput checks against, and the
  // ids that readInput lets through.
  return std::make_unique<SimDevice>(c, iface, parsed->generation, access,
                                     collections[k].capabilities(), inputIdsOf(collections[k]));
}

std::unique_ptr<hid::Device> Host::open(const std::string& path, hid::Access access) {
  return openDevice(path, access, false);
}

std::unique_ptr<hid::Device> Host::openTouchInput(const std::string& path) {
  return openDevice(path, hid::Access::Read, true);
}

hid::NoticeSubscription Host::subscribe(hid::NoticeHandler handler) {
  int id;
  {
    std::lock_guard guard(mutex_);
    id = nextHandler_++;
    handlers_[id] = std::move(handler);
  }
  // The closure finds the handler again by its id, which is not reused.
  return hid::NoticeSubscription([this, id, alive = std::weak_ptr<bool>(alive_)] {
    if (auto a = alive.lock(); a && *a) {
      std::lock_guard guard(mutex_);
      handlers_.erase(id);
    }
  });
}

// Handlers are copied and then called without the lock, so a handler may call back into the host,
// for example to enumerate or open. One that is unsubscribed after the copy can still get the
// notices of this round.
void Host::announce(std::size_t index, bool present) {
  std::vector<hid::NoticeHandler> handlers;
  std::shared_ptr<Controller> c;
  {
    std::lock_guard guard(mutex_);
    for (auto& [id, h] : handlers_) handlers.push_back(h);
    c = entries_[index].controller;
  }
  for (const auto& device : presented(index, *c)) {
    const hid::Notice notice{present ? hid::NoticeKind::Arrival : hid::NoticeKind::Removal,
                             device.path};
    for (auto& h : handlers) h(notice);
  }
}

}  // namespace sim
