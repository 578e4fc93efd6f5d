#include "device/hid/touch_input_reader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "device/hid/hid_protocol.h"
#include "device/hid/interface_rule.h"
#include "platform/clock.h"
#include "platform/number_text.h"

namespace UsbHid {

namespace proto = protocol;

struct TouchInputReader::Shared {
  std::shared_ptr<hid::Device> device;
  Deliver deliver;
  std::mutex mutex;
  std::condition_variable cv;
  bool stopRequested = false;
  std::atomic<bool> running{true};

  bool stopped() {
    std::lock_guard guard(mutex);
    return stopRequested;
  }
  // False when a stop came during the pause.
  bool pause(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex);
    return !platform::clock().waitFor(lock, cv, d, [this] { return stopRequested; });
  }
};

TouchInputReader::TouchInputReader(std::shared_ptr<hid::Device> device, std::size_t length,
                                   Deliver deliver)
    : shared_(std::make_shared<Shared>()) {
  shared_->device = std::move(device);
  shared_->deliver = std::move(deliver);
  thread_ = std::thread([s = shared_, length] { readLoop(s, length); });
}

TouchInputReader::~TouchInputReader() {
  stop();
  // Only a reader destroyed by its own handler gets here still joinable; the
  // thread keeps its own share of the state and ends after the handler.
  if (thread_.joinable()) thread_.detach();
}

void TouchInputReader::stop() {
  {
    std::lock_guard guard(shared_->mutex);
    shared_->stopRequested = true;
  }
  shared_->cv.notify_all();
  shared_->device->cancelIo();
  if (!thread_.joinable() || onReaderThread()) return;
  thread_.join();
}

bool TouchInputReader::running() const { return shared_->running.load(); }

void TouchInputReader::readLoop(const std::shared_ptr<Shared>& s, std::size_t length) {
  std::vector<std::uint8_t> report(std::max<std::size_t>(length, 1));
  const auto limit = std::chrono::milliseconds(proto::kIoLimitMs);
  while (!s->stopped()) {
    const auto result = s->device->readInput(report, limit);
    if (result.status == hid::ReadStatus::Ok) {
      if (s->stopped()) break;
      const std::size_t n = std::min(result.bytes, report.size());
      // A short report must not carry the tail of the one before.
      std::fill(report.begin() + static_cast<std::ptrdiff_t>(n), report.end(), std::uint8_t{0});
      s->deliver(std::span<const std::uint8_t>(report).first(n));
    } else if (result.status == hid::ReadStatus::Gone) {
      break;  // this handle will never read again
    } else if (result.status == hid::ReadStatus::Failed) {
      if (!s->pause(limit)) break;
    }
    // Timed out or cancelled: the next read at once; a stop ends the loop.
  }
  s->running = false;
}

std::optional<UsbIds> usbIdsOfHardwareId(std::string_view hardwareId) {
  const std::string lower = toLower(hardwareId);
  const auto field = [&](std::string_view key) -> std::optional<std::uint16_t> {
    const auto at = lower.find(key);
    if (at == std::string::npos || at + key.size() + 4 > lower.size()) return std::nullopt;
    return platform::parseNumber<std::uint16_t>(std::string_view(lower).substr(at + key.size(), 4), 16);
  };
  const auto vid = field("vid_");
  const auto pid = field("pid_");
  if (!vid || !pid) return std::nullopt;
  return UsbIds{*vid, *pid};
}

}  // namespace UsbHid
