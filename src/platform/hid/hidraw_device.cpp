/*
 * Opens one top-level collection of a hidraw node and exchanges feature, input and output reports
 * with it. openHidraw first takes the node's lock from NodeLocks, then opens the node, reads and
 * parses its report descriptor and picks the collection; the resulting HidrawDevice keeps a share
 * of the lock for its lifetime. In every report buffer byte 0 is the report id, and the parsed
 * descriptor decides which reports may be sent and how long they are. Reads wait on the node and
 * on an event descriptor together, so that cancelIo can end them.
 */
#include "platform/hid/hidraw_device.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <vector>

#include "platform/hid/hid_trace.h"
#include "platform/hid/report_descriptor.h"
#include "platform/hid/usb_strings.h"
#include "platform/system_calls.h"

namespace hid {
namespace {

constexpr std::string_view kNodePrefix = "/dev/hidraw";
constexpr std::string_view kCollectionMark = "#col";
// The largest buffer a feature ioctl's size field can name.
constexpr std::size_t kMaxFeatureIoctl = (1U << _IOC_SIZEBITS) - 1;
// The longest descriptor HIDIOCGRDESC hands over: the kernel refuses a length
// of HID_MAX_DESCRIPTOR_SIZE itself.
constexpr int kMaxDescriptorIoctl = HID_MAX_DESCRIPTOR_SIZE - 1;

// A view of the value's own storage, valid only as long as the value lives.
template <typename T>
std::span<std::uint8_t> asBytes(T& value) {
  return {reinterpret_cast<std::uint8_t*>(&value), sizeof value};
}

// One collection of a node, opened for input or for output. Several of these can share a node,
// each with its own descriptor, while the lock is shared through hold_.
class HidrawDevice final : public Device {
 public:
  // `index` must lie within descriptor.collections, which openHidraw checks beforehand; the
  // collection is copied, so the descriptor need not outlive the call.
  HidrawDevice(HidrawSystem& system, std::shared_ptr<NodeLocks::Hold> hold, SystemFd fd, SystemFd cancelFd,
               std::string path, std::string syspath, std::size_t index, const ReportDescriptor& descriptor,
               Access access, const UsbIdentity& id)
      : system_(system),
        hold_(std::move(hold)),
        fd_(std::move(fd)),
        cancelFd_(std::move(cancelFd)),
        path_(std::move(path)),
        syspath_(std::move(syspath)),
        index_(index),
        collection_(descriptor.collections[index]),
        numbered_(descriptor.declaresReportIds),
        access_(access),
        strings_(system, id.busNumber, id.deviceAddress) {}

  HidrawDevice(const HidrawDevice&) = delete;
  HidrawDevice& operator=(const HidrawDevice&) = delete;

  // Read from the node each time, so that a node that went away answers none.
  std::optional<Capabilities> capabilities() override {
    const auto bytes = readReportDescriptor(system_, fd_.get(), syspath_);
    if (!bytes) return std::nullopt;
    const auto descriptor = parseReportDescriptor(*bytes);
    // The node may answer with fewer collections than it had at opening.
    if (index_ >= descriptor.collections.size()) return std::nullopt;
    return descriptor.collections[index_].capabilities();
  }

  // Byte 0 names the wanted report on entry. A refused request takes the same path as a failed
  // ioctl, so the caller never finds stale bytes behind the id.
  bool getFeature(std::span<std::uint8_t> report) override {
    if (report.empty()) return false;
    const auto length = sendableLength(ReportKind::Feature, report, "get-feature");
    int n = -1;
    if (length) n = system_.ioctl(fd_.get(), HIDIOCGFEATURE(*length), report.data());
    // Clears what the answer did not fill: with a 64-byte buffer and n = 8, bytes 8 to 63 become
    // 0. After a failure (n = -1) only the id in byte 0 is kept.
    const std::size_t kept = n < 0 ? 1 : static_cast<std::size_t>(n);
    std::fill(report.begin() + static_cast<std::ptrdiff_t>(std::min(kept, report.size())),
              report.end(), std::uint8_t{0});
    traceExchange("get-feature", path_, report.first(length.value_or(1)), n);
    return n > 0;
  }

  bool setFeature(std::span<const std::uint8_t> report) override {
    if (report.empty()) return false;
    const auto length = sendableLength(ReportKind::Feature, report, "set-feature");
    if (!length) return false;
    // The ioctl takes a writable buffer; it does not change it.
    std::vector<std::uint8_t> copy(report.begin(), report.begin() + *length);
    const int n = system_.ioctl(fd_.get(), HIDIOCSFEATURE(copy.size()), copy.data());
    traceExchange("set-feature", path_, copy, n);
    // An answer of 0 counts as success here, whereas getFeature needs at least one byte.
    return n >= 0;
  }

  // Waits for one input report of this collection; the size returned includes the id byte. A
  // timeout of zero or less ends as TimedOut without looking at the node.
  ReadResult readInput(std::span<std::uint8_t> report, platform::Duration timeout) override {
    if (access_ != Access::Read || report.empty()) return {ReadStatus::Failed, 0};
    // hidraw gives a report as the device sent it: without a declared id, from
    // its first data byte. Byte 0 is then the id 0, as the callers expect.
    const auto into = numbered_ ? report : report.subspan(1);
    // A one-byte buffer has no room for data once byte 0 is set aside for the id.
    if (into.empty()) return {ReadStatus::Failed, 0};
    auto& clock = platform::clock();
    const auto deadline = clock.now() + timeout;
    for (;;) {
      // Worked out anew on each pass, so interruptions and other collections' reports do not
      // stretch the wait. Rounding up matters: 0.4 ms left becomes 1 ms, where rounding down would
      // report a time-out too early.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock.now());
      if (left.count() <= 0) return {ReadStatus::TimedOut, 0};
      pollfd fds[2] = {{fd_.get(), POLLIN, 0}, {cancelFd_.get(), POLLIN, 0}};
      const int r = system_.poll(fds, static_cast<int>(left.count()));
      if (r < 0) {
        if (errno == EINTR) continue;
        return {ReadStatus::Failed, 0};
      }
      if (r == 0) return {ReadStatus::TimedOut, 0};
      // Looked at before the node, so a cancel wins over a report that is ready at the same
      // moment. Reading the counter sets it back to 0; otherwise the next readInput would be
      // cancelled as well. Several cancels before this read count as one.
      if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto got = system_.read(cancelFd_.get(), asBytes(count));
        return {ReadStatus::Cancelled, 0};
      }
      if (fds[0].revents & POLLNVAL) return {ReadStatus::Gone, 0};
      // A node whose controller was unplugged hangs up, yet still hands over
      // the reports that came before; the read after the last one answers EIO.
      const bool hungUp = fds[0].revents & (POLLHUP | POLLERR);
      // Nothing to read and no hang-up: wait again for the time left.
      if (!hungUp && !(fds[0].revents & POLLIN)) continue;
      ssize_t n = system_.read(fd_.get(), into);
      if (n < 0) {
        // After a hang-up poll returns at once each time, so trying again on an empty queue would
        // spin until the deadline. An empty queue then means that the last report has been handed
        // over.
        if (hungUp && (errno == EAGAIN || errno == EINTR)) return {ReadStatus::Gone, 0};
        if (errno == EAGAIN || errno == EINTR) continue;
        return {errno == ENODEV || errno == EIO ? ReadStatus::Gone : ReadStatus::Failed, 0};
      }
      if (numbered_) {
        // Another collection's report on the same node is not this device's.
        if (n == 0 || !collection_.input.contains(report[0])) continue;
      } else {
        // The data was read in from byte 1 on; counting the added id turns an 8-byte report into a
        // result of 9.
        report[0] = 0;
        ++n;
      }
      traceExchange("input", path_, report.first(static_cast<std::size_t>(n)), n);
      return {ReadStatus::Ok, static_cast<std::size_t>(n)};
    }
  }

  // hidraw offers no write readiness (kernels before 2020 never report POLLOUT,
  // later ones always do), so the report is written at once. The call blocks
  // for the USB transfer behind it, which the kernel bounds at its USB time-out
  // of 5 s whatever `timeout` says, and which cancelIo cannot end. An
  // interrupted or refused-for-now call is tried again until `timeout` has passed.
  bool writeOutput(std::span<const std::uint8_t> report, platform::Duration timeout) override {
    if (access_ != Access::Write || report.empty()) return false;
    const auto length = sendableLength(ReportKind::Output, report, "output");
    if (!length) return false;
    const auto bytes = report.first(*length);
    auto& clock = platform::clock();
    const auto deadline = clock.now() + timeout;
    ssize_t n = -1;
    for (;;) {
      n = system_.write(fd_.get(), bytes);
      // The deadline is tested after the attempt, so even a timeout of 0 writes once.
      if (n >= 0 || (errno != EINTR && errno != EAGAIN) || clock.now() >= deadline) break;
      // The pause keeps a node that refuses for now from being asked in a tight loop; an
      // interrupted call is repeated at once.
      if (errno == EAGAIN) clock.sleep(std::chrono::milliseconds(1));
    }
    traceExchange("output", path_, bytes, n);
    // A short write is a failure too, since a report goes out whole or not at all for the caller.
    return n == static_cast<ssize_t>(bytes.size());
  }

  bool manufacturerString(std::span<std::uint8_t, kManufacturerStringBytes> out) override {
    const bool ok = strings_.manufacturer(out);
    traceExchange("manufacturer", path_, out, ok);
    return ok;
  }

  bool indexedString(std::uint8_t index, std::span<std::uint8_t, kIndexedStringBytes> out) override {
    const bool ok = strings_.indexed(index, out);
    traceExchange("indexed-string", path_, out, ok ? index : -1);
    return ok;
  }

  // Touches only the event, not the node, so it can wake a readInput waiting in another thread.
  // The event stays set until a read consumes it: a cancel sent while nobody waits ends the next
  // wait.
  void cancelIo() override { signalEvent(system_, cancelFd_.get()); }

 private:
  // The length of the report in `report`: its own report id's, which the
  // buffer must hold whole. nullopt (traced) when the collection has no such
  // report or the buffer is short: nothing is sent then.
  std::optional<std::size_t> sendableLength(ReportKind kind, std::span<const std::uint8_t> report,
                                            std::string_view what) const {
    // The callers have already turned away an empty report, so byte 0 exists.
    const std::uint8_t id = report[0];
    std::optional<std::uint16_t> length;
    // On a node without report ids only id 0 is valid; an id of 5 there leaves the length empty
    // and is refused.
    if (numbered_ || id == 0) length = collection_.length(kind, id);
    char text[96];
    if (!length) {
      std::snprintf(text, sizeof text, "%.*s 0x%02x refused: no such report in this collection",
                    static_cast<int>(what.size()), what.data(), id);
    } else if (report.size() < *length || *length > kMaxFeatureIoctl) {
      // Also reached when the report's length is above what the ioctl's size field can hold; the
      // limit is applied to output reports as well.
      std::snprintf(text, sizeof text, "%.*s 0x%02x refused: %zu bytes given, the report has %u",
                    static_cast<int>(what.size()), what.data(), id, report.size(),
                    static_cast<unsigned>(*length));
      length.reset();
    } else {
      // The report's length, not the buffer's: from a 64-byte buffer holding a 9-byte report, 9
      // bytes are sent.
      return *length;
    }
    traceNote(path_, text);
    return std::nullopt;
  }

  // Held by reference, so the system must outlive the device.
  HidrawSystem& system_;
  // Declared before the descriptors, so that it is let go after them.
  std::shared_ptr<NodeLocks::Hold> hold_;
  SystemFd fd_;
  SystemFd cancelFd_;
  std::string path_;
  std::string syspath_;
  // Kept beside the copy below because capabilities() looks the collection up again in a freshly
  // read descriptor, while lengths and input ids come from the copy made at opening.
  std::size_t index_;
  TopLevelCollection collection_;
  bool numbered_;
  Access access_;
  UsbStrings strings_;
};

// Takes the error as a value, so that the caller reads errno before a later call can change it.
std::string openFailure(std::string_view why, int error) {
  return std::string(why) + platform::errnoText(error);
}

}  // namespace

// One handle's share of a node's lock; destroying it gives the share back. It owns a reference to
// the NodeLocks, which therefore lives until the last share is gone.
class NodeLocks::Hold {
 public:
  Hold(std::shared_ptr<NodeLocks> locks, std::string devnode)
      : locks_(std::move(locks)), devnode_(std::move(devnode)) {}
  ~Hold() { locks_->release(devnode_); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  std::shared_ptr<NodeLocks> locks_;
  std::string devnode_;
};

// take() calls shared_from_this, which needs an object already owned by a shared_ptr; the
// MadeByMake argument ties construction to this function.
std::shared_ptr<NodeLocks> NodeLocks::make(HidrawSystem& system) {
  return std::make_shared<NodeLocks>(MadeByMake{}, system);
}

// Gives a share of the node's lock, or the reason there is none. The first taker opens and locks
// the node; later ones only raise the count. They must not lock for themselves, because flock
// belongs to the open file: a second open in the same process would be refused as if a stranger
// held the node.
NodeLocks::Taken NodeLocks::take(const std::string& devnode) {
  std::lock_guard guard(mutex_);
  if (const auto it = held_.find(devnode); it != held_.end()) {
    ++it->second.handles;
    return {std::make_shared<Hold>(shared_from_this(), devnode), {}};
  }
  SystemFd fd(system_, system_.open(devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return {nullptr, openFailure("", errno)};
  // Never waited for: a station that finds the controller taken says so at once.
  if (system_.flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    // Saved before lockHolder makes calls of its own, which may change errno.
    const int error = errno;
    return {nullptr, error == EWOULDBLOCK ? busyText(system_.lockHolder(fd.get()))
                                          : openFailure("it cannot be locked: ", error)};
  }
  // The table now owns the descriptor, and release() closes it. With two devices on a node the
  // count goes 1, 2, 1, 0, and only the last step unlocks.
  held_[devnode] = {fd.release(), 1};
  return {std::make_shared<Hold>(shared_from_this(), devnode), {}};
}

// Closing the descriptor is what lets the lock go. The mutex stays held until the entry is erased,
// so a concurrent take() either joins the entry or locks afresh after the close, and is not
// refused because of this process's own old lock.
void NodeLocks::release(const std::string& devnode) {
  std::lock_guard guard(mutex_);
  const auto it = held_.find(devnode);
  if (it == held_.end() || --it->second.handles > 0) return;
  system_.close(it->second.fd);
  held_.erase(it);
}

// With an unknown holder, or a pid of 0 or less, the text names no process; with a pid but no
// name, the brackets are left out.
std::string busyText(const std::optional<LockHolder>& holder) {
  if (!holder || holder->pid <= 0) return "the controller is busy: another process holds it";
  const std::string name = holder->name.empty() ? "" : " (" + holder->name + ")";
  return "the controller is busy: process " + std::to_string(holder->pid) + name + " holds it";
}

// Splits "/dev/hidraw3#col02" into the node "/dev/hidraw3" and the collection index 1: the text
// counts from 1, the index from 0. Without a mark the collection stays empty. "#col2", "#col00"
// and a node number of more than three digits are refused.
std::optional<HidrawPath> parseHidrawPath(std::string_view path) {
  if (!path.starts_with(kNodePrefix)) return std::nullopt;
  std::string_view rest = path.substr(kNodePrefix.size());
  const auto mark = rest.find(kCollectionMark);
  // Without a mark this takes all of the rest, since substr accepts npos as its length.
  const std::string_view number = rest.substr(0, mark);
  const auto digits = [](std::string_view t) {
    return !t.empty() && t.size() <= 3 && std::all_of(t.begin(), t.end(), [](char c) {
      return c >= '0' && c <= '9';
    });
  };
  if (!digits(number)) return std::nullopt;
  HidrawPath out{std::string(path.substr(0, kNodePrefix.size() + number.size())), std::nullopt};
  if (mark == std::string_view::npos) return out;
  const std::string_view col = rest.substr(mark + kCollectionMark.size());
  std::size_t n = 0;
  if (col.size() != 2 || !digits(col)) return std::nullopt;
  // The result needs no check: the text is known to be exactly two digits.
  std::from_chars(col.data(), col.data() + col.size(), n);
  if (n == 0) return std::nullopt;
  out.collection = n - 1;
  return out;
}

// The reverse of parseHidrawPath: index 1 is written as "#col02".
std::string hidrawPathText(const HidrawPath& path) {
  if (!path.collection) return path.devnode;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%.*s%02zu", static_cast<int>(kCollectionMark.size()),
                kCollectionMark.data(), *path.collection + 1);
  return path.devnode + suffix;
}

// On nullopt errno holds the reason, which openHidraw puts into its message; the branches without
// a failed system call therefore set it themselves.
std::optional<std::vector<std::uint8_t>> readReportDescriptor(HidrawSystem& system, int fd,
                                                              const std::string& syspath) {
  int size = 0;
  if (system.ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0) return std::nullopt;
  if (size <= 0 || size > HID_MAX_DESCRIPTOR_SIZE) {
    errno = EINVAL;
    return std::nullopt;
  }
  if (size > kMaxDescriptorIoctl) {
    // A descriptor of the full maximum size cannot come through the ioctl, so the sysfs copy is
    // used, and only if its length matches the size the node reported.
    auto copy = system.reportDescriptorFile(syspath);
    if (!copy || copy->size() != static_cast<std::size_t>(size)) {
      errno = EIO;
      return std::nullopt;
    }
    return copy;
  }
  hidraw_report_descriptor desc{};
  // The kernel reads this field to learn how many bytes to copy, so it must be set before the
  // call.
  desc.size = static_cast<__u32>(size);
  if (system.ioctl(fd, HIDIOCGRDESC, &desc) < 0) return std::nullopt;
  return std::vector<std::uint8_t>(desc.value, desc.value + size);
}

// Each refusal returns early with the device left null. Whatever was gained until then is given
// back by its owner: the node's descriptors are closed first and the lock share goes last.
OpenResult openHidraw(HidrawSystem& system, const std::shared_ptr<NodeLocks>& locks, const HidrawNode& node,
                      CollectionChoice choice, Access access, const UsbIdentity& identity) {
  OpenResult result;
  const std::string& devnode = node.devnode;
  const HidrawPath path{devnode, choice.index};
  const std::string name = choice.touchScreen ? devnode + " (touch screen)" : hidrawPathText(path);
  // Moves the result out, so every use must return at once.
  const auto refuse = [&](std::string why) {
    traceNote(name, "cannot be opened: " + why);
    result.error = std::move(why);
    return std::move(result);
  };
  // The node is held before it is opened: a busy controller is not touched at all.
  NodeLocks::Taken taken = locks->take(devnode);
  if (!taken.hold) return refuse(std::move(taken.error));
  // The reason is taken from errno before a failed open closes what it opened.
  SystemFd fd(system, system.open(devnode.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return refuse(openFailure("", errno));
  // Starts at 0, meaning not cancelled, and is non-blocking so that reading the counter cannot
  // stall.
  SystemFd cancelFd(system, system.eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!cancelFd.valid()) return refuse(openFailure("no event descriptor: ", errno));
  const auto bytes = readReportDescriptor(system, fd.get(), node.syspath);
  if (!bytes) return refuse(openFailure("its report descriptor cannot be read: ", errno));
  const auto descriptor = parseReportDescriptor(*bytes);
  const auto& collections = descriptor.collections;
  // An index at or past the end stands for "not found" in all the cases below, so a single check
  // refuses them, with `missing` holding the reason. A descriptor without collections fails it
  // too, as 0 >= 0.
  std::size_t index = 0;
  const char* missing = "its report descriptor has no such collection";
  if (choice.touchScreen) {
    const auto it = std::find_if(collections.begin(), collections.end(),
                                 [](const TopLevelCollection& c) { return c.isTouchScreen(); });
    index = static_cast<std::size_t>(it - collections.begin());
    missing = "it has no touch-screen collection";
  } else if (choice.index) {
    index = *choice.index;
  } else if (collections.size() > 1) {
    // With several collections and no choice given, none is guessed: the index is put past the end
    // on purpose.
    index = collections.size();
    missing = "it has several top-level collections now; search again";
  }
  if (index >= collections.size()) return refuse(missing);
  // From here on the device owns the lock share and both descriptors.
  result.device = std::make_unique<HidrawDevice>(system, std::move(taken.hold), std::move(fd), std::move(cancelFd),
                                                 name, node.syspath, index, descriptor, access, identity);
  return result;
}

}  // namespace hid
