// The input worker thread of a streaming interface.

#include <algorithm>

#include "device/hid/hid_protocol.h"
#include "device/hid/usb_hid_communication.h"

namespace UsbHid {

namespace proto = protocol;

void usbHidCommunication::enableStreaming() {
  std::lock_guard guard(threadMutex_);
  if (m_threadRunning || !deviceAttached || deviceAttachedButBroken) return;
  auto reader = readHandle();
  if (!reader) return;
  if (inputThread_.joinable()) inputThread_.join();  // one that ended by itself
  {
    std::lock_guard stop(stopMutex_);
    stopRequested_ = false;
  }
  std::size_t length;
  {
    std::lock_guard input(inputMutex);
    length = inputBuffer.size();
  }
  m_threadRunning = true;
  inputThread_ = std::thread([this, reader = std::move(reader), length] { inputLoop(reader, length); });
}

void usbHidCommunication::AbordThread() {
  std::lock_guard guard(threadMutex_);
  if (!inputThread_.joinable()) return;
  {
    std::lock_guard stop(stopMutex_);
    stopRequested_ = true;
  }
  stopCv_.notify_all();
  if (const auto reader = readHandle()) reader->cancelIo();
  m_threadRunning = false;
  // A handler of EventNewData that stops streaming runs on the thread itself:
  // the thread ends when the handler returns, and is joined later.
  if (inputThread_.get_id() == std::this_thread::get_id()) return;
  inputThread_.join();
}

bool usbHidCommunication::pauseUnlessStopped(std::uint32_t ms) {
  std::unique_lock lock(stopMutex_);
  if (stopRequested_) return false;
  if (ms == 0) return true;
  return !platform::clock().waitFor(lock, stopCv_, std::chrono::milliseconds(ms),
                                    [this] { return stopRequested_; });
}

void usbHidCommunication::inputLoop(std::shared_ptr<hid::Device> reader, std::size_t length) {
  std::vector<std::uint8_t> report(std::max<std::size_t>(length, 1));
  const auto limit = std::chrono::milliseconds(proto::kIoLimitMs);
  while (pauseUnlessStopped(0)) {
    const auto result = reader->readInput(report, limit);
    switch (result.status) {
      case hid::ReadStatus::Ok: {
        const std::size_t got = std::min(result.bytes, report.size());
        if (got == 0) break;  // nothing came: not a report
        {
          // A short report must not carry the tail of the one before.
          std::lock_guard guard(inputMutex);
          const std::size_t n = std::min(inputBuffer.size(), got);
          std::copy_n(report.begin(), n, inputBuffer.begin());
          std::fill(inputBuffer.begin() + static_cast<std::ptrdiff_t>(n), inputBuffer.end(),
                    std::uint8_t{0});
        }
        m_bytesRead = static_cast<std::uint32_t>(got);
        EventNewData.raise(*this);
        pauseUnlessStopped(threadPeriod.load());
        break;
      }
      case hid::ReadStatus::TimedOut:
      case hid::ReadStatus::Cancelled:
        break;  // start the next read at once
      case hid::ReadStatus::Gone:
      case hid::ReadStatus::Failed:
        // An unplugged device fails every read at once: wait for the stop
        // (or the next try) rather than spin.
        pauseUnlessStopped(proto::kIoLimitMs);
        break;
    }
  }
}

}  // namespace UsbHid
