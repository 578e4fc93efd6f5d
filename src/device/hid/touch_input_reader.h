#pragma once
// The reader of the touch interface's input reports. The system hands the
// touch collection's reports to nobody in particular, so the touch interface
// reads them from a handle of its own on one thread and passes each report on
// as it comes.
//
// Every read is bounded in time; a device that is gone ends the thread (a
// re-arrived controller gets new handles and a new reader), a failing read is
// retried only after a pause, so the thread never spins.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <thread>

#include "platform/hid/host.h"

namespace UsbHid {

class TouchInputReader {
 public:
  using Deliver = std::function<void(std::span<const std::uint8_t> report)>;

  // Starts the thread on `device` (opened for reading); `length` is the
  // interface's input report length.
  TouchInputReader(std::shared_ptr<hid::Device> device, std::size_t length, Deliver deliver);
  ~TouchInputReader();
  TouchInputReader(const TouchInputReader&) = delete;
  TouchInputReader& operator=(const TouchInputReader&) = delete;

  // Returns once the thread has ended. Called from the thread itself (a
  // handler that closes the interface) it returns at once, and the thread
  // ends when that handler returns: the owner keeps the reader until it can
  // stop it again from another thread, which joins it.
  void stop();
  bool onReaderThread() const { return thread_.get_id() == std::this_thread::get_id(); }
  // False once stopped or once the device went away.
  bool running() const;

 private:
  struct Shared;
  static void readLoop(const std::shared_ptr<Shared>& s, std::size_t length);
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

struct UsbIds {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};

// The vendor and product id of a hardware id text ("...vid_29bd&pid_4101...",
// any case); nullopt when it holds no such pair.
std::optional<UsbIds> usbIdsOfHardwareId(std::string_view hardwareId);

}  // namespace UsbHid
