#pragma once
// The HID host: the station's one way to find the controller's HID interfaces,
// open them and exchange reports with them. The hidraw backend serves real
// controllers, the simulated host (sim/) serves the simulated one; everything
// above this layer sees only these types.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace hid {

// Report lengths in bytes, report id included; 0 where the interface has no
// report of that kind.
struct Capabilities {
  std::uint16_t inputReportByteLength = 0;
  std::uint16_t outputReportByteLength = 0;
  std::uint16_t featureReportByteLength = 0;
  bool operator==(const Capabilities&) const = default;
};

// One present HID interface as the search sees it.
struct InterfaceInfo {
  std::string path;          // what Host::open takes
  std::string hardwareId;    // first hardware id, e.g. "HID\VID_29BD&PID_4101&REV_0100&MI_00",
                             // with "&Col02" for a collection of an interface of several
  std::string physicalPath;  // the same for every interface of one physical device
  // The USB port the device sits on (its usb_device's sysfs path on Linux); the
  // same after the device re-enumerates on that port, whatever its ids and
  // nodes then are. Empty when the host cannot tell.
  std::string portPath;
};

// What a handle may do besides feature reports and strings, which every
// handle can exchange: reading input reports or writing output reports.
enum class Access { None, Read, Write };

enum class ReadStatus { Ok, TimedOut, Cancelled, Gone, Failed };

struct ReadResult {
  ReadStatus status = ReadStatus::Failed;
  std::size_t bytes = 0;
};

inline constexpr std::size_t kManufacturerStringBytes = 128;
inline constexpr std::size_t kIndexedStringBytes = 56;

// One open handle on an interface. Every call is bounded in time; none throws.
class Device {
 public:
  virtual ~Device() = default;

  virtual std::optional<Capabilities> capabilities() = 0;
  // Byte 0 of the buffer holds the report id on entry; the buffer receives the
  // report (zero after what the device gave).
  virtual bool getFeature(std::span<std::uint8_t> report) = 0;
  virtual bool setFeature(std::span<const std::uint8_t> report) = 0;
  // Waits up to `timeout` for one input report (handle opened with Access::Read).
  virtual ReadResult readInput(std::span<std::uint8_t> report, platform::Duration timeout) = 0;
  // Writes one output report (handle opened with Access::Write).
  virtual bool writeOutput(std::span<const std::uint8_t> report, platform::Duration timeout) = 0;
  // UTF-16LE, raw, zero after the text.
  virtual bool manufacturerString(std::span<std::uint8_t, kManufacturerStringBytes> utf16le) = 0;
  virtual bool indexedString(std::uint8_t index,
                             std::span<std::uint8_t, kIndexedStringBytes> raw) = 0;
  // Ends a pending readInput at once (it answers Cancelled); a cancel made while
  // no read is pending ends the next one.
  virtual void cancelIo() = 0;
};

enum class NoticeKind { Arrival, Removal };

struct Notice {
  NoticeKind kind = NoticeKind::Arrival;
  std::string path;  // the interface's path as enumerate() gives it
};

using NoticeHandler = std::function<void(const Notice&)>;

// Keeps a notice handler registered for its own lifetime.
class NoticeSubscription {
 public:
  NoticeSubscription() = default;
  explicit NoticeSubscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~NoticeSubscription() { reset(); }
  NoticeSubscription(NoticeSubscription&& o) noexcept : cancel_(std::move(o.cancel_)) {
    o.cancel_ = nullptr;
  }
  NoticeSubscription& operator=(NoticeSubscription&& o) noexcept {
    if (this != &o) {
      reset();
      cancel_ = std::move(o.cancel_);
      o.cancel_ = nullptr;
    }
    return *this;
  }
  void reset() {
    if (cancel_) {
      auto c = std::move(cancel_);
      cancel_ = nullptr;
      c();
    }
  }

 private:
  std::function<void()> cancel_;
};

class Host {
 public:
  virtual ~Host() = default;
  // The present HID interfaces in a stable order.
  virtual std::vector<InterfaceInfo> enumerate() = 0;
  // nullptr when the interface cannot be opened with that access.
  virtual std::unique_ptr<Device> open(const std::string& path, Access access) = 0;
  // Arrival and removal of HID interfaces; the handler runs on the host's own
  // notice thread (or, for the simulated host, on the thread that plugs).
  virtual NoticeSubscription subscribe(NoticeHandler handler) = 0;
  // A handle that reads the touch input of the interface at `path`: the
  // reports of its digitizer's touch-screen collection, the ones raw input
  // delivers, whichever of its collections `path` names; nullptr when it has
  // none. A host that knows no collections of the interface takes the
  // interface itself.
  virtual std::unique_ptr<Device> openTouchInput(const std::string& path) {
    return open(path, Access::Read);
  }
  // Why the last open of `path` failed; empty when it did not fail or the
  // host cannot tell.
  virtual std::string openError(const std::string& path) const {
    (void)path;
    return {};
  }
  // Whether the controllers behind this host are simulated: a station on the
  // simulator says so, so that its PASS is never taken for a real panel's.
  virtual bool simulated() const { return false; }
};

// The process's HID host: the one installed, else the hidraw host.
Host& host();

// Installs `h` as the process host for the life of this object (tests, main).
class ScopedHost {
 public:
  explicit ScopedHost(Host& h);
  ~ScopedHost();
  ScopedHost(const ScopedHost&) = delete;
  ScopedHost& operator=(const ScopedHost&) = delete;

 private:
  Host* previous_;
};

// Where the hidraw backend writes its hex trace of every exchange; empty = off.
// LUMIVANE_HID_TRACE=1 in the environment sends it to standard error. A
// report exchanged while the calling thread holds a SecretExchange appears
// without its bytes.
using TraceSink = std::function<void(std::string_view line)>;
void setTraceSink(TraceSink sink);

}  // namespace hid
