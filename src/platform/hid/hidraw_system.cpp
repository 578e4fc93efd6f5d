/*
 * Passes the backend's file calls straight to the kernel and its device queries to the udev and
 * USB helpers; the sysfs report descriptor is read here. Results and errno come back untouched and
 * nothing is retried, so an interrupted poll or a short read is the caller's to handle. The shared
 * instance has no fields, so threads calling it meet no common state in it.
 */
#include "platform/hid/hidraw_system.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/hid/usb_link.h"
#include "platform/hid/udev_walk.h"

namespace hid {
namespace {

// The kernel's largest report descriptor.
constexpr std::streamsize kMaxDescriptorFile = 4096;

class RealHidrawSystem final : public HidrawSystem {
 public:
  int open(const char* path, int flags) override { return ::open(path, flags); }
  int close(int fd) override { return ::close(fd); }
  int poll(std::span<pollfd> fds, int timeoutMs) override {
    return ::poll(fds.data(), static_cast<nfds_t>(fds.size()), timeoutMs);
  }
  ssize_t read(int fd, std::span<std::uint8_t> buffer) override {
    return ::read(fd, buffer.data(), buffer.size());
  }
  ssize_t write(int fd, std::span<const std::uint8_t> bytes) override {
    return ::write(fd, bytes.data(), bytes.size());
  }
  int ioctl(int fd, unsigned long request, void* argument) override {
    return ::ioctl(fd, request, argument);
  }
  int eventfd(unsigned int initial, int flags) override { return ::eventfd(initial, flags); }

  std::unique_ptr<UdevSession> udevSession() override { return makeUdevSession(); }
  std::unique_ptr<UdevMonitor> udevMonitor() override { return makeUdevMonitor(); }

  std::optional<UsbIdentity> usbIdentity(const std::string& syspath) override {
    return usbIdentityFromSysfs(syspath);
  }

  std::optional<std::vector<std::uint8_t>> reportDescriptorFile(
      const std::string& syspath) override {
    std::ifstream in(std::filesystem::path(syspath) / "device" / "report_descriptor",
                     std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kMaxDescriptorFile));
    in.read(reinterpret_cast<char*>(bytes.data()), kMaxDescriptorFile);
    // A descriptor shorter than the buffer ends the read with eof and fail set, not bad, so this
    // test passes it: a 60-byte file leaves gcount at 60 and the vector is cut to that.
    if (in.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // Nothing read counts as unreadable, so the host falls back to asking the node itself.
    if (bytes.empty()) return std::nullopt;
    return bytes;
  }

  std::unique_ptr<UsbLink> openUsb(int busNumber, int deviceAddress) override {
    return openUsbLink(busNumber, deviceAddress);
  }
};

}  // namespace

HidrawSystem& systemHidraw() {
  static RealHidrawSystem real;
  return real;
}

void signalEvent(HidrawSystem& system, int eventFd) {
  // An eventfd write needs eight bytes; adding 1 keeps the descriptor readable until its counter
  // is read.
  const std::uint64_t one = 1;
  // It fails only when the counter is full, and a full counter wakes the poller too.
  [[maybe_unused]] const auto put = system.write(
      eventFd, std::span(reinterpret_cast<const std::uint8_t*>(&one), sizeof one));
}

}  // namespace hid
