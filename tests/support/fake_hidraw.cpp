/*
 * Plays the kernel for the hidraw backend in memory: nodes, udev events, USB strings and
 * descriptors, with failures reported through errno. A test adds nodes, queues reports and reads
 * back what was sent, while the code under test calls open, poll, ioctl and the rest on
 * descriptors kept in handles_. mutex_ guards the state both sides share, and changed_ wakes a
 * waiting poll when a node, a report or a handle changes. Misuse, such as two threads on one USB
 * link, is noted in violations_ for the test to read. Timeouts run on platform::clock(); only busy
 * sleeps in real time.
 */
#include "support/fake_hidraw.h"

#include <linux/hidraw.h>
#include <sys/file.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/clock.h"
#include "support/eventually.h"

namespace fakehid {
namespace {

// How long a USB transfer keeps the link busy in real time: long enough that
// two threads that use one link without a lock meet inside it.
constexpr auto kUsbTransferTime = std::chrono::milliseconds(2);

// Returns -1 with errno set, the way system calls report failure, so a caller can leave with one
// return statement.
int fail(int error) {
  errno = error;
  return -1;
}

}  // namespace

NodeSpec controllerNode(std::string devnode, std::vector<std::uint8_t> descriptor,
                        int interfaceNumber) {
  // Only the device name, the descriptor and the interface number vary. Two nodes made here share
  // bus, address and paths, so they look like two interfaces of one composite device.
  NodeSpec spec;
  spec.devnode = std::move(devnode);
  spec.descriptor = std::move(descriptor);
  auto& id = spec.identity;
  id.vendorId = 0x29BD;
  id.productId = 0x4101;
  id.revision = 0x0100;
  id.interfaceNumber = interfaceNumber;
  id.composite = true;
  id.physicalPath = "/sys/devices/pci0000:00/usb1/1-2";
  id.portPath = id.physicalPath;
  id.busNumber = 1;
  id.deviceAddress = 7;
  return spec;
}

// ---- udev ------------------------------------------------------------------------------

class FakeHidraw::Session final : public hid::UdevSession {
 public:
  explicit Session(FakeHidraw& k) : k_(k), owner_(std::this_thread::get_id()) {}

  std::vector<hid::HidrawNode> hidrawNodes() override {
    std::lock_guard guard(k_.mutex_);
    check("enumerated");
    std::vector<hid::HidrawNode> out;
    for (const auto& [devnode, node] : k_.nodes_) {
      // A removed node stays in nodes_ with present false, so it has to be left out here.
      if (node->present) out.push_back({devnode, syspathOf(devnode)});
    }
    return out;
  }

  std::optional<hid::HidrawNode> hidrawNode(const std::string& sysname) override {
    std::lock_guard guard(k_.mutex_);
    check("looked up");
    const auto node = k_.nodeAt("/dev/" + sysname);
    if (!node) return std::nullopt;
    return hid::HidrawNode{node->spec.devnode, syspathOf(node->spec.devnode)};
  }

 private:
  // Called with mutex_ held, since note() writes to violations_. A wrong thread is recorded but
  // the call still answers, so the test learns of it through violations().
  void check(const char* what) {
    if (std::this_thread::get_id() != owner_) {
      k_.note(std::string("a udev session was ") + what + " on a thread that did not make it");
    }
  }
  FakeHidraw& k_;
  std::thread::id owner_;
};

class FakeHidraw::Monitor final : public hid::UdevMonitor {
 public:
  Monitor(FakeHidraw& k, int fd) : k_(k), owner_(std::this_thread::get_id()), fd_(fd) {}
  ~Monitor() override {
    // Pending events go together with the descriptor. The next monitor starts with an empty queue,
    // and udevMonitor can hand one out again because monitorFd_ is -1.
    std::lock_guard guard(k_.mutex_);
    check("released");
    k_.monitorFd_ = -1;
    k_.events_.clear();
    k_.handles_.erase(fd_);
  }

  int fd() const override {
    std::lock_guard guard(k_.mutex_);
    check("asked for its descriptor");
    return fd_;
  }

  std::optional<hid::NodeEvent> receive() override {
    std::lock_guard guard(k_.mutex_);
    check("read");
    if (k_.events_.empty()) return std::nullopt;
    auto event = std::move(k_.events_.front());
    k_.events_.pop_front();
    // The counter mirrors the queue length, so poll reports POLLIN until the last event is taken:
    // with two events queued it goes 2, 1, 0.
    k_.handles_[fd_].counter = k_.events_.size();
    return event;
  }

 private:
  void check(const char* what) const {
    if (std::this_thread::get_id() != owner_) {
      k_.note(std::string("a udev monitor was ") + what + " on a thread that did not make it");
    }
  }
  FakeHidraw& k_;
  std::thread::id owner_;
  int fd_;
};

// ---- USB -------------------------------------------------------------------------------

class FakeHidraw::Link final : public hid::UsbLink {
 public:
  explicit Link(FakeHidraw& k) : k_(k) {}
  std::uint8_t manufacturerIndex() const override { return 1; }

  hid::UsbReply stringDescriptor(std::uint8_t index, std::uint16_t,
                                 std::span<std::uint8_t> out) override {
    // Before the lock, not under it: busy takes mutex_ itself, and a std::mutex must not be locked
    // twice by one thread.
    FakeHidraw::busy(k_, "a USB link was used by two threads at once");
    std::lock_guard guard(k_.mutex_);
    const auto it = k_.usbStrings_.find(index);
    if (it == k_.usbStrings_.end()) return {false, false, 0};
    // A short buffer gets the start of the descriptor: 18 bytes read into room for 4 copy 4 and
    // report 4.
    const std::size_t n = std::min(out.size(), it->second.size());
    std::copy_n(it->second.begin(), n, out.begin());
    return {true, false, n};
  }

 private:
  FakeHidraw& k_;
};

void FakeHidraw::busy(FakeHidraw& k, const char* violation) {
  {
    std::lock_guard guard(k.mutex_);
    if (++k.usbInUse_ > 1) k.note(violation);
  }
  // Slept without mutex_, so a second thread can get in, raise usbInUse_ to 2 and be noted.
  // Holding the mutex here would line the threads up and hide the overlap this function looks for.
  std::this_thread::sleep_for(kUsbTransferTime);
  std::lock_guard guard(k.mutex_);
  --k.usbInUse_;
}

// ---- the test's side -----------------------------------------------------------------------

FakeHidraw::~FakeHidraw() = default;

std::string FakeHidraw::syspathOf(const std::string& devnode) {
  // "/dev/hidraw3" becomes "/sys/class/hidraw/hidraw3". A name without a slash is taken whole,
  // because npos + 1 is 0.
  return "/sys/class/hidraw/" + devnode.substr(devnode.rfind('/') + 1);
}

// Treats a removed node as absent. The caller must hold mutex_; the shared_ptr then keeps the Node
// alive even if its entry in nodes_ is replaced.
std::shared_ptr<FakeHidraw::Node> FakeHidraw::nodeAt(const std::string& devnode) const {
  const auto it = nodes_.find(devnode);
  if (it == nodes_.end() || !it->second->present) return nullptr;
  return it->second;
}

// Takes no lock: the caller already holds mutex_.
void FakeHidraw::note(std::string violation) { violations_.push_back(std::move(violation)); }

void FakeHidraw::setFlavour(KernelFlavour f) {
  std::lock_guard guard(mutex_);
  flavour_ = f;
}

// The caller holds mutex_ and notifies changed_ once it has let go, so that a poll on the
// monitor's descriptor looks again.
void FakeHidraw::queueEvent(hid::NodeAction action, const std::string& devnode) {
  if (monitorFd_ < 0) return;  // nobody listens: the event is lost, as on netlink
  events_.push_back({action, {devnode, syspathOf(devnode)}});
  handles_[monitorFd_].counter = events_.size();
}

void FakeHidraw::addNode(NodeSpec spec) {
  {
    std::lock_guard guard(mutex_);
    auto node = std::make_shared<Node>();
    const std::string devnode = spec.devnode;
    node->spec = std::move(spec);
    // A node plugged in again under the same name is a new Node with empty records. Handles still
    // open on the removed one keep the old Node and go on seeing it as gone.
    nodes_[devnode] = node;
    queueEvent(hid::NodeAction::Added, devnode);
  }
  changed_.notify_all();
}

void FakeHidraw::removeNode(const std::string& devnode) {
  {
    std::lock_guard guard(mutex_);
    // Marked, not erased: open handles then see the hang-up, and the test can still read what the
    // node received. The Removed event is queued even when no such node was present.
    if (const auto node = nodeAt(devnode)) node->present = false;
    queueEvent(hid::NodeAction::Removed, devnode);
  }
  changed_.notify_all();
}

void FakeHidraw::pushInput(const std::string& devnode, std::vector<std::uint8_t> report) {
  {
    std::lock_guard guard(mutex_);
    // Each open handle has its own queue, as in hidraw, so two readers both get the report. A
    // handle opened later does not see it.
    for (auto& [fd, h] : handles_) {
      if (h.kind == Kind::Node && h.node && h.node->spec.devnode == devnode && h.node->present) {
        h.input.push_back(report);
      }
    }
  }
  changed_.notify_all();
}

void FakeHidraw::answerFeature(const std::string& devnode, std::uint8_t id,
                               std::vector<std::uint8_t> bytes) {
  std::lock_guard guard(mutex_);
  if (const auto node = nodeAt(devnode)) node->features[id] = std::move(bytes);
}

void FakeHidraw::stopAnswering(const std::string& devnode) {
  std::lock_guard guard(mutex_);
  if (const auto node = nodeAt(devnode)) node->answers = false;
}

int FakeHidraw::timeOut(std::unique_lock<std::mutex>& lock) {
  // The predicate stays false, so not even an unplug ends the wait early: a silent device costs
  // the whole timeout, counted on the platform clock.
  platform::clock().waitFor(lock, changed_, kUsbTransferTimeout, [] { return false; });
  return fail(ETIMEDOUT);
}

std::vector<FeatureCall> FakeHidraw::setFeatures(const std::string& devnode) const {
  std::lock_guard guard(mutex_);
  // Looked up directly and not through nodeAt, so the record can still be read after the node was
  // removed.
  const auto it = nodes_.find(devnode);
  return it == nodes_.end() ? std::vector<FeatureCall>{} : it->second->sets;
}

std::vector<FeatureCall> FakeHidraw::getFeatures(const std::string& devnode) const {
  std::lock_guard guard(mutex_);
  const auto it = nodes_.find(devnode);
  return it == nodes_.end() ? std::vector<FeatureCall>{} : it->second->gets;
}

std::vector<std::vector<std::uint8_t>> FakeHidraw::writes(const std::string& devnode) const {
  std::lock_guard guard(mutex_);
  const auto it = nodes_.find(devnode);
  return it == nodes_.end() ? std::vector<std::vector<std::uint8_t>>{} : it->second->writes;
}

int FakeHidraw::pollsForOutput() const {
  std::lock_guard guard(mutex_);
  return pollsForOutput_;
}

void FakeHidraw::setUsbString(std::uint8_t index, std::vector<std::uint8_t> descriptor) {
  std::lock_guard guard(mutex_);
  usbStrings_[index] = std::move(descriptor);
}

int FakeHidraw::usbOpens() const {
  std::lock_guard guard(mutex_);
  return usbOpens_;
}

std::vector<std::string> FakeHidraw::violations() const {
  std::lock_guard guard(mutex_);
  return violations_;
}

bool FakeHidraw::monitorListening() const {
  std::lock_guard guard(mutex_);
  return monitorFd_ >= 0;
}

int FakeHidraw::openNodeHandles() const {
  std::lock_guard guard(mutex_);
  return static_cast<int>(std::count_if(handles_.begin(), handles_.end(),
                                        [](const auto& e) { return e.second.kind == Kind::Node; }));
}

// ---- the system's side -------------------------------------------------------------------

int FakeHidraw::open(const char* path, int) {
  std::lock_guard guard(mutex_);
  const auto node = nodeAt(path);
  if (!node) return fail(ENOENT);
  if (node->spec.openErrno != 0) return fail(node->spec.openErrno);
  const int fd = nextFd_++;
  // The current process is stamped on the handle at open. A later setProcess changes only later
  // opens, so a test can give two handles different holders.
  handles_[fd] = Handle{Kind::Node, node, {}, 0, process_};
  return fd;
}

int FakeHidraw::close(int fd) {
  {
    std::lock_guard guard(mutex_);
    const auto it = handles_.find(fd);
    if (it == handles_.end()) return fail(EBADF);
    // Closing drops the lock only if this descriptor holds it; another handle's lock on the same
    // node stays.
    if (it->second.node && it->second.node->lockedBy == fd) it->second.node->lockedBy = -1;
    handles_.erase(it);
  }
  // Wakes a poll on this descriptor, whose next look no longer finds it and reports POLLNVAL.
  changed_.notify_all();
  return 0;
}

// Works out what poll reports for one handle; mutex_ must be held. Take a removed node with a
// report still queued and POLLIN asked: the flavour without POLLOUT gives POLLIN alone and the
// hang-up only once the queue is empty, while the other gives POLLIN, POLLHUP and POLLERR
// together.
short FakeHidraw::readiness(const Handle& h, short asked) const {
  short revents = 0;
  if (h.kind == Kind::Event) {
    if (h.counter > 0) revents |= POLLIN;
    if (asked & POLLOUT) revents |= POLLOUT;
    return static_cast<short>(revents & (asked | POLLHUP | POLLERR));
  }
  const short hangUp = h.node->present ? 0 : POLLHUP | POLLERR;
  if (!flavour_.reportsPollOut) {
    // The old driver answered the first that held: queued reports, then the hang-up.
    if (!h.input.empty()) return static_cast<short>(POLLIN & asked);
    return hangUp;
  }
  if (!h.input.empty()) revents |= POLLIN;
  revents |= POLLOUT;  // "hidraw is always writable"
  return static_cast<short>((revents & asked) | hangUp);
}

int FakeHidraw::poll(std::span<pollfd> fds, int timeoutMs) {
  auto& clock = platform::clock();
  std::unique_lock lock(mutex_);
  for (const auto& p : fds) {
    // Counted once per entry that asks, before the wait, so repeated looks do not raise the
    // number.
    if (p.events & POLLOUT) ++pollsForOutput_;
  }
  int ready = 0;
  const auto look = [&] {
    // Starts again from zero because the look may run many times during one wait; each run also
    // overwrites revents, so no bit from an earlier look survives.
    ready = 0;
    for (auto& p : fds) {
      const auto it = handles_.find(p.fd);
      p.revents = it == handles_.end() ? short{POLLNVAL} : readiness(it->second, p.events);
      if (p.revents != 0) ++ready;
    }
    return ready > 0;
  };
  // The backend always bounds its waits; an unbounded one is a fault of its own.
  if (timeoutMs < 0) note("poll was asked to wait without a bound");
  const auto limit = std::chrono::milliseconds(timeoutMs < 0 ? 1000 : timeoutMs);
  clock.waitFor(lock, changed_, limit, look);
  return ready;
}

ssize_t FakeHidraw::read(int fd, std::span<std::uint8_t> buffer) {
  std::lock_guard guard(mutex_);
  const auto it = handles_.find(fd);
  if (it == handles_.end()) return fail(EBADF);
  auto& h = it->second;
  if (h.kind == Kind::Event) {
    if (buffer.size() < sizeof h.counter) return fail(EINVAL);
    if (h.counter == 0) return fail(EAGAIN);
    std::memcpy(buffer.data(), &h.counter, sizeof h.counter);
    // Like an eventfd, one read takes the whole count and resets it, so the next read fails with
    // EAGAIN until something is written.
    h.counter = 0;
    return sizeof h.counter;
  }
  // Reports queued before an unplug can still be read; only then does EIO tell that the node is
  // gone. An empty queue on a present node is EAGAIN, as this read does not wait.
  if (h.input.empty()) return fail(h.node->present ? EAGAIN : EIO);
  const auto report = std::move(h.input.front());
  h.input.pop_front();
  // One read takes one report. If the buffer is smaller, the rest of that report is lost: 64 bytes
  // read into 16 return 16, and the next read starts with the next report.
  const std::size_t n = std::min(buffer.size(), report.size());
  std::copy_n(report.begin(), n, buffer.begin());
  return static_cast<ssize_t>(n);
}

ssize_t FakeHidraw::write(int fd, std::span<const std::uint8_t> bytes) {
  {
    std::unique_lock lock(mutex_);
    const auto it = handles_.find(fd);
    if (it == handles_.end()) return fail(EBADF);
    auto& h = it->second;
    if (h.kind == Kind::Event) {
      if (bytes.size() != sizeof(std::uint64_t)) return fail(EINVAL);
      std::uint64_t add = 0;
      std::memcpy(&add, bytes.data(), sizeof add);
      // Writes add up as on an eventfd: 3 and then 4 are read back as a single 7.
      h.counter += add;
    } else {
      if (!h.node->present) return fail(ENODEV);
      // A report to a silent node is not recorded in writes, unlike a feature report, which ioctl
      // records before it times out.
      if (!h.node->answers) return timeOut(lock);
      h.node->writes.emplace_back(bytes.begin(), bytes.end());
    }
  }
  changed_.notify_all();
  return static_cast<ssize_t>(bytes.size());
}

int FakeHidraw::ioctl(int fd, unsigned long request, void* argument) {
  std::unique_lock lock(mutex_);
  const auto it = handles_.find(fd);
  if (it == handles_.end() || it->second.kind != Kind::Node) return fail(EBADF);
  const auto held = it->second.node;  // the handle may close while a transfer waits
  Node& node = *held;
  if (!node.present) return fail(ENODEV);
  // 'H' is the type letter in hidraw's request numbers; ENOTTY is the usual answer to a request
  // the device does not know.
  if (_IOC_TYPE(request) != 'H') return fail(ENOTTY);
  const auto& descriptor = node.spec.descriptor;
  if (request == HIDIOCGRDESCSIZE) {
    *static_cast<int*>(argument) = static_cast<int>(descriptor.size());
    return 0;
  }
  if (request == HIDIOCGRDESC) {
    auto* d = static_cast<hidraw_report_descriptor*>(argument);
    if (d->size > HID_MAX_DESCRIPTOR_SIZE - 1) return fail(EINVAL);
    std::copy_n(descriptor.begin(), std::min<std::size_t>(d->size, descriptor.size()), d->value);
    return 0;
  }
  // The buffer length is packed into the request number, so HIDIOCSFEATURE(9) and
  // HIDIOCSFEATURE(65) are different values. The two tests below therefore compare only the
  // command number, not the whole request.
  const unsigned length = _IOC_SIZE(request);
  auto* buffer = static_cast<std::uint8_t*>(argument);
  if (length < 2) return fail(EINVAL);
  if (_IOC_NR(request) == _IOC_NR(HIDIOCSFEATURE(0))) {
    // Recorded before the check for silence, so a test can also count the attempts that timed out.
    node.sets.push_back({length, std::vector<std::uint8_t>(buffer, buffer + length)});
    if (!node.answers) return timeOut(lock);
    return static_cast<int>(length);
  }
  if (_IOC_NR(request) == _IOC_NR(HIDIOCGFEATURE(0))) {
    // Copied before the answer overwrites the buffer, so the entry holds the report id and
    // whatever else the caller had put there.
    node.gets.push_back({length, std::vector<std::uint8_t>(buffer, buffer + length)});
    if (!node.answers) return timeOut(lock);
    const auto answer = node.features.find(buffer[0]);
    if (answer == node.features.end()) return fail(EPIPE);  // the device stalls
    // Report id 0 is no byte on the wire: the device's data lands after it.
    const std::size_t skipped = buffer[0] == 0 ? 1 : 0;
    // With id 0, a length of 9 and an 8-byte answer, the 8 bytes land from index 1 and the call
    // returns 9. With another id the answer is copied from index 0, so the bytes given to
    // answerFeature must begin with that id.
    const std::size_t n = std::min<std::size_t>(length - skipped, answer->second.size());
    std::copy_n(answer->second.begin(), n, buffer + skipped);
    return static_cast<int>(n + skipped);
  }
  return fail(EINVAL);
}

int FakeHidraw::eventfd(unsigned int initial, int) {
  std::lock_guard guard(mutex_);
  const int fd = nextFd_++;
  handles_[fd] = Handle{Kind::Event, nullptr, {}, initial};
  return fd;
}

int FakeHidraw::flock(int fd, int operation) {
  std::lock_guard guard(mutex_);
  const auto it = handles_.find(fd);
  if (it == handles_.end()) return fail(EBADF);
  if (!it->second.node) return fail(EINVAL);
  Node& node = *it->second.node;
  if ((operation & LOCK_UN) != 0) {
    if (node.lockedBy == fd) node.lockedBy = -1;
    return 0;
  }
  // The lock belongs to the descriptor, not to the process: a second open of the same node is
  // refused even within one process, while the holder may lock again. Shared and exclusive
  // requests are treated alike.
  if (node.lockedBy >= 0 && node.lockedBy != fd) {
    // The backend never waits for a lock.
    if ((operation & LOCK_NB) == 0) note("flock was asked to wait for a lock");
    return fail(EWOULDBLOCK);
  }
  node.lockedBy = fd;
  return 0;
}

std::optional<hid::LockHolder> FakeHidraw::lockHolder(int fd) {
  std::lock_guard guard(mutex_);
  const auto it = handles_.find(fd);
  if (it == handles_.end() || !it->second.node) return std::nullopt;
  // Goes from the asking descriptor to its node and on to the handle that holds the lock, which
  // carries the process stamped at open. A caller that holds the lock itself gets its own process
  // back.
  const auto holder = handles_.find(it->second.node->lockedBy);
  if (holder == handles_.end()) return std::nullopt;
  return holder->second.process;
}

void FakeHidraw::setProcess(int pid, std::string name) {
  std::lock_guard guard(mutex_);
  process_ = {pid, std::move(name)};
}

bool FakeHidraw::nodeLocked(const std::string& devnode) const {
  std::lock_guard guard(mutex_);
  const auto node = nodeAt(devnode);
  return node && node->lockedBy >= 0;
}

std::unique_ptr<hid::UdevSession> FakeHidraw::udevSession() {
  return std::make_unique<Session>(*this);
}

std::unique_ptr<hid::UdevMonitor> FakeHidraw::udevMonitor() {
  std::lock_guard guard(mutex_);
  if (monitorFd_ >= 0) return nullptr;  // one monitor at a time
  monitorFd_ = nextFd_++;
  // The monitor's descriptor is an ordinary event handle, so poll can wait on it beside nodes and
  // eventfds.
  handles_[monitorFd_] = Handle{Kind::Event, nullptr, {}, 0};
  return std::make_unique<Monitor>(*this, monitorFd_);
}

std::optional<hid::UsbIdentity> FakeHidraw::usbIdentity(const std::string& syspath) {
  std::lock_guard guard(mutex_);
  // Does not ask whether the node is present, so the identity can still be read after an unplug;
  // reportDescriptorFile does ask.
  for (const auto& [devnode, node] : nodes_) {
    if (syspathOf(devnode) == syspath) return node->spec.identity;
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> FakeHidraw::reportDescriptorFile(
    const std::string& syspath) {
  std::lock_guard guard(mutex_);
  for (const auto& [devnode, node] : nodes_) {
    if (syspathOf(devnode) == syspath && node->present && node->spec.sysfsDescriptorReadable) {
      return node->spec.descriptor;
    }
  }
  return std::nullopt;
}

std::unique_ptr<hid::UsbLink> FakeHidraw::openUsb(int, int) {
  // Opening counts as use of the link, so it also clashes with a transfer in another thread.
  // Called before mutex_ is taken, because busy locks it.
  busy(*this, "a USB link was opened while another thread used one");
  std::lock_guard guard(mutex_);
  ++usbOpens_;
  return std::make_unique<Link>(*this);
}

// ---- notices ---------------------------------------------------------------------------

NoticeRecorder::NoticeRecorder(hid::Host& host, const FakeHidraw& kernel) {
  subscription_ = host.subscribe([this](const hid::Notice& n) {
    std::lock_guard guard(mutex_);
    notices_.push_back(n);
  });
  // An event queued while no monitor listens is lost, so the recorder waits for one before the
  // test goes on to add or remove nodes. The wait gives up after two seconds and its result is not
  // looked at.
  testsupport::eventually([&] { return kernel.monitorListening(); });
}

bool NoticeRecorder::waitFor(std::size_t n) const {
  return testsupport::eventually([&] {
    std::lock_guard guard(mutex_);
    // At least n, since further notices may arrive between two polls.
    return notices_.size() >= n;
  });
}

std::vector<hid::Notice> NoticeRecorder::notices() const {
  std::lock_guard guard(mutex_);
  return notices_;
}

}  // namespace fakehid
