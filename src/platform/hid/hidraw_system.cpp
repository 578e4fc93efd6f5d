#include "platform/hid/hidraw_system.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/hid/usb_link.h"
#include "platform/hid/udev_walk.h"

namespace hid {
namespace {

// The kernel's largest report descriptor.
constexpr std::streamsize kMaxDescriptorFile = 4096;
// /proc/locks has a line per lock on the machine; this is far beyond any real one.
constexpr std::streamsize kMaxProcLocks = 4 << 20;
// A program's command line as /proc shows it: its name is in the first part.
constexpr std::streamsize kMaxCommandLine = 4096;

// Up to `limit` bytes of the file `path`; empty when it cannot be read.
std::string smallFile(const std::filesystem::path& path, std::streamsize limit) {
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<std::size_t>(limit), '\0');
  in.read(text.data(), limit);
  text.resize(in.bad() ? 0 : static_cast<std::size_t>(in.gcount()));
  return text;
}

// The name of the program process `pid` runs: the last part of its first argument,
// else the kernel's short name for it.
std::string programName(int pid) {
  const std::filesystem::path proc = std::filesystem::path("/proc") / std::to_string(pid);
  const std::string line = smallFile(proc / "cmdline", kMaxCommandLine);
  std::string first = line.substr(0, line.find('\0'));
  if (!first.empty()) return std::filesystem::path(first).filename().string();
  std::string comm = smallFile(proc / "comm", 64);
  while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.pop_back();
  return comm;
}

template <typename T>
bool parseNumber(std::string_view text, T& out, int base) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return error == std::errc{} && end == text.data() + text.size();
}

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
  int flock(int fd, int operation) override { return ::flock(fd, operation); }

  std::optional<LockHolder> lockHolder(int fd) override {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    const auto pid = flockHolderIn(smallFile("/proc/locks", kMaxProcLocks), st.st_dev, st.st_ino);
    if (!pid) return std::nullopt;
    return LockHolder{*pid, programName(*pid)};
  }

  std::unique_ptr<UdevSession> udevSession() override { return makeUdevSession(); }
  std::unique_ptr<UdevMonitor> udevMonitor() override { return makeUdevMonitor(); }

  std::optional<UsbIdentity> usbIdentity(const std::string& syspath) override {
    return usbIdentityFromSysfs(syspath);
  }

  std::optional<std::vector<std::uint8_t>> reportDescriptorFile(
      const std::string& syspath) override {
    const std::string text =
        smallFile(std::filesystem::path(syspath) / "device" / "report_descriptor", kMaxDescriptorFile);
    if (text.empty()) return std::nullopt;
    return std::vector<std::uint8_t>(text.begin(), text.end());
  }

  std::unique_ptr<UsbLink> openUsb(int busNumber, int deviceAddress) override {
    return openUsbLink(busNumber, deviceAddress);
  }
};

}  // namespace

std::optional<int> flockHolderIn(std::string_view procLocks, dev_t device, ino_t inode) {
  std::istringstream lines{std::string(procLocks)};
  std::optional<int> onInodeAlone;
  bool ambiguous = false;
  for (std::string line; std::getline(lines, line);) {
    // "N: FLOCK ADVISORY WRITE PID MAJ:MIN:INODE START END"
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, where;
    if (!(fields >> number >> kind >> mode >> access >> pid >> where) || kind != "FLOCK") continue;
    const auto first = where.find(':');
    const auto second = where.find(':', first == std::string::npos ? first : first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    unsigned major = 0, minor = 0;
    unsigned long long node = 0;
    int holder = 0;
    if (!parseNumber(std::string_view(where).substr(0, first), major, 16) ||
        !parseNumber(std::string_view(where).substr(first + 1, second - first - 1), minor, 16) ||
        !parseNumber(std::string_view(where).substr(second + 1), node, 10) || !parseNumber(pid, holder, 10)) {
      continue;
    }
    if (node != inode || holder <= 0) continue;
    if (::makedev(major, minor) == device) return holder;
    // Some file systems (btrfs subvolumes) show stat another device number than
    // the one the kernel's lock table names: the inode alone then, when only one
    // process holds a lock on that inode.
    if (!onInodeAlone) onInodeAlone = holder;
    else if (*onInodeAlone != holder) ambiguous = true;
  }
  if (ambiguous) return std::nullopt;
  return onInodeAlone;
}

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
