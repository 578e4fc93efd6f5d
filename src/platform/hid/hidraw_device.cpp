#include "platform/hid/hidraw_device.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/hid/report_descriptor.h"
#include "platform/hid/usb_strings.h"

namespace hid {
namespace {

std::mutex& traceMutex() {
  static std::mutex m;
  return m;
}

TraceSink& traceSink() {
  static TraceSink sink = [] {
    const char* env = std::getenv("LUMIVANE_HID_TRACE");
    if (env && std::string_view(env) == "1") {
      return TraceSink([](std::string_view line) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
      });
    }
    return TraceSink();
  }();
  return sink;
}

void trace(const char* what, const std::string& node, std::span<const std::uint8_t> bytes,
           long result) {
  std::lock_guard guard(traceMutex());
  auto& sink = traceSink();
  if (!sink) return;
  std::string line = "hid " + node + " " + what + " -> " + std::to_string(result) + ":";
  char hex[4];
  for (auto b : bytes) {
    std::snprintf(hex, sizeof hex, " %02x", b);
    line += hex;
  }
  sink(line);
}

template <typename T>
std::span<std::uint8_t> asBytes(T& value) {
  return {reinterpret_cast<std::uint8_t*>(&value), sizeof value};
}

class HidrawDevice final : public Device {
 public:
  HidrawDevice(HidrawSystem& system, int fd, int cancelFd, std::string node, Access access,
               const UsbIdentity& id)
      : system_(system), fd_(fd), cancelFd_(cancelFd), node_(std::move(node)), access_(access),
        strings_(system, id.busNumber, id.deviceAddress) {}

  ~HidrawDevice() override {
    system_.close(fd_);
    system_.close(cancelFd_);
  }

  std::optional<Capabilities> capabilities() override {
    int size = 0;
    if (system_.ioctl(fd_, HIDIOCGRDESCSIZE, &size) < 0 || size <= 0 ||
        size > HID_MAX_DESCRIPTOR_SIZE) {
      return std::nullopt;
    }
    hidraw_report_descriptor desc{};
    desc.size = static_cast<__u32>(size);
    if (system_.ioctl(fd_, HIDIOCGRDESC, &desc) < 0) return std::nullopt;
    return capabilitiesFromReportDescriptor(
        std::span<const std::uint8_t>(desc.value, static_cast<std::size_t>(size)));
  }

  bool getFeature(std::span<std::uint8_t> report) override {
    if (report.empty()) return false;
    const int n = system_.ioctl(fd_, HIDIOCGFEATURE(report.size()), report.data());
    if (n < 0) {
      std::fill(report.begin() + 1, report.end(), std::uint8_t{0});
    } else if (static_cast<std::size_t>(n) < report.size()) {
      std::fill(report.begin() + n, report.end(), std::uint8_t{0});
    }
    trace("get-feature", node_, report, n);
    return n > 0;
  }

  bool setFeature(std::span<const std::uint8_t> report) override {
    if (report.empty()) return false;
    // The ioctl takes a writable buffer; it does not change it.
    std::vector<std::uint8_t> copy(report.begin(), report.end());
    const int n = system_.ioctl(fd_, HIDIOCSFEATURE(copy.size()), copy.data());
    trace("set-feature", node_, report, n);
    return n >= 0;
  }

  ReadResult readInput(std::span<std::uint8_t> report, platform::Duration timeout) override {
    if (access_ != Access::Read || report.empty()) return {ReadStatus::Failed, 0};
    auto& clock = platform::clock();
    const auto deadline = clock.now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.now());
      if (left.count() <= 0) return {ReadStatus::TimedOut, 0};
      pollfd fds[2] = {{fd_, POLLIN, 0}, {cancelFd_, POLLIN, 0}};
      const int r = system_.poll(fds, static_cast<int>(left.count()));
      if (r < 0) {
        if (errno == EINTR) continue;
        return {ReadStatus::Failed, 0};
      }
      if (r == 0) return {ReadStatus::TimedOut, 0};
      if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto got = system_.read(cancelFd_, asBytes(count));
        return {ReadStatus::Cancelled, 0};
      }
      if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return {ReadStatus::Gone, 0};
      if (fds[0].revents & POLLIN) {
        const ssize_t n = system_.read(fd_, report);
        if (n < 0) {
          if (errno == EAGAIN || errno == EINTR) continue;
          return {errno == ENODEV ? ReadStatus::Gone : ReadStatus::Failed, 0};
        }
        trace("input", node_, report.first(static_cast<std::size_t>(n)), n);
        return {ReadStatus::Ok, static_cast<std::size_t>(n)};
      }
    }
  }

  bool writeOutput(std::span<const std::uint8_t> report, platform::Duration timeout) override {
    if (access_ != Access::Write || report.empty()) return false;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
    pollfd fds[1] = {{fd_, POLLOUT, 0}};
    if (system_.poll(fds, static_cast<int>(ms)) <= 0 || !(fds[0].revents & POLLOUT)) {
      trace("output", node_, report, -1);
      return false;
    }
    const ssize_t n = system_.write(fd_, report);
    trace("output", node_, report, n);
    return n == static_cast<ssize_t>(report.size());
  }

  bool manufacturerString(std::span<std::uint8_t, kManufacturerStringBytes> out) override {
    const bool ok = strings_.manufacturer(out);
    trace("manufacturer", node_, out, ok);
    return ok;
  }

  bool indexedString(std::uint8_t index, std::span<std::uint8_t, kIndexedStringBytes> out) override {
    const bool ok = strings_.indexed(index, out);
    trace("indexed-string", node_, out, ok ? index : -1);
    return ok;
  }

  void cancelIo() override {
    std::uint64_t one = 1;
    [[maybe_unused]] const auto put = system_.write(cancelFd_, asBytes(one));
  }

 private:
  HidrawSystem& system_;
  int fd_;
  int cancelFd_;
  std::string node_;
  Access access_;
  UsbStrings strings_;
};

}  // namespace

void setTraceSink(TraceSink sink) {
  std::lock_guard guard(traceMutex());
  traceSink() = std::move(sink);
}

std::unique_ptr<Device> openHidraw(HidrawSystem& system, const std::string& devnode,
                                   Access access, const UsbIdentity& identity) {
  const int fd = system.open(devnode.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const int cancelFd = system.eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (cancelFd < 0) {
    system.close(fd);
    return nullptr;
  }
  return std::make_unique<HidrawDevice>(system, fd, cancelFd, devnode, access, identity);
}

}  // namespace hid
