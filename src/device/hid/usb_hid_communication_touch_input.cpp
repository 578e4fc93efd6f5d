// Touch input of the touch interface: its reader and the copy of each report
// into the input buffer.

#include <algorithm>

#include "device/hid/usb_hid_communication.h"
#include "platform/number_text.h"

namespace UsbHid {

namespace {

std::optional<std::uint16_t> hex4(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  return platform::parseNumber<std::uint16_t>(text, 16);
}

}  // namespace

bool usbHidCommunication::RegisterIF0(RawInputGate accept) {
  if (!deviceAttached || deviceAttachedButBroken) return false;
  std::string path;
  std::string hardwareId;
  {
    std::lock_guard guard(handlesMutex_);
    path = devicePath;
    hardwareId = hardwareId_;
  }
  std::size_t length;
  {
    std::lock_guard guard(inputMutex);
    length = inputBuffer.size();
  }
  const auto ids = usbIdsOfHardwareId(hardwareId);
  if (!ids || length == 0) return false;
  {
    std::lock_guard guard(touchReaderMutex_);
    if (touchReader_ && touchReader_->running()) return true;
    // One that ended by itself (the controller went away) is past its last
    // report: joining it here is immediate.
    touchReader_.reset();
    // Raw input delivers the digitizer's touch-screen collection, whichever
    // collection of the interface this object opened.
    std::shared_ptr<hid::Device> device = hid::host().openTouchInput(path);
    if (!device) return false;
    const auto sourceLength = device->capabilities().value_or(hid::Capabilities{});
    RidRunning = true;
    touchReader_ = std::make_unique<TouchInputReader>(
        std::move(device), std::max<std::size_t>(length, sourceLength.inputReportByteLength),
        [this, source = *ids, accept = std::move(accept)](std::span<const std::uint8_t> report) {
          if (accept && !accept()) return;
          GetIF0Data(report, source.vendorId, source.productId);
        });
  }
  // A close that ran meanwhile found no reader to stop.
  if (!deviceAttached) {
    stopTouchInput();
    return false;
  }
  return true;
}

bool usbHidCommunication::isRegistered() const {
  if (!RidRunning) return false;
  std::lock_guard guard(touchReaderMutex_);
  return touchReader_ && touchReader_->running();
}

void usbHidCommunication::stopTouchInput() {
  std::vector<std::unique_ptr<TouchInputReader>> toJoin;
  {
    std::lock_guard guard(touchReaderMutex_);
    RidRunning = false;
    if (touchReader_) selfStoppedReaders_.push_back(std::move(touchReader_));
    // A reader stopped from its own handler stays parked here in the same hold
    // of the lock that took it from touchReader_: a stop from another thread
    // (the destructor's at the latest) must always find it, or this object
    // could go while that handler still runs in it.
    std::vector<std::unique_ptr<TouchInputReader>> parked;
    for (auto& reader : selfStoppedReaders_) {
      if (reader->onReaderThread()) {
        reader->stop();  // does not wait for its own thread
        parked.push_back(std::move(reader));
      } else {
        toJoin.push_back(std::move(reader));
      }
    }
    selfStoppedReaders_ = std::move(parked);
  }
  // Joined outside the lock: a reader's last handler may still ask isRegistered.
  for (auto& reader : toJoin) reader->stop();
}

void usbHidCommunication::GetIF0Data(std::span<const std::uint8_t> report,
                                     std::uint16_t sourceVendorId,
                                     std::uint16_t sourceProductId) {
  if (!RidRunning || report.empty()) return;
  std::uint16_t vendorId;
  std::optional<std::uint16_t> productId;
  {
    std::lock_guard guard(handlesMutex_);
    vendorId = m_VID;
    // Opened with product id 0: the product id the search found.
    productId = m_PID != 0 ? std::optional<std::uint16_t>(m_PID) : hex4(m_Real_PID);
  }
  // Touches count only from the controller itself.
  if (sourceVendorId != vendorId || !productId || sourceProductId != *productId) return;
  {
    std::lock_guard guard(inputMutex);
    if (inputBuffer.empty()) return;
    const std::size_t n = std::min(report.size(), inputBuffer.size());
    std::copy_n(report.begin(), n, inputBuffer.begin());
    std::fill(inputBuffer.begin() + static_cast<std::ptrdiff_t>(n), inputBuffer.end(),
              std::uint8_t{0});
  }
  m_bytesRead = static_cast<std::uint32_t>(report.size());
  EventNewData.raise(*this);
}

}  // namespace UsbHid
