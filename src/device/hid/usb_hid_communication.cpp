#include "device/hid/usb_hid_communication.h"

#include <algorithm>

#include "device/hid/exchange_lock.h"
#include "device/hid/hid_protocol.h"
#include "device/hid/interface_rule.h"

namespace UsbHid {

namespace proto = protocol;

// Negative arguments become 0, since a cast of -1 to size_t would ask for a huge buffer. The
// buffers are sized from outBufLen and inBufLen, so those must stay declared ahead of them.
// openInterface replaces both sizes with the device's own.
usbHidCommunication::usbHidCommunication(std::int32_t iInterface_, std::int32_t interfaceCount_,
                                         std::int32_t outputLength, std::int32_t inputLength,
                                         std::int32_t pauseMs)
    : iInterface(iInterface_),
      interfaceCount(interfaceCount_),
      outBufLen(std::max(outputLength, 0)),
      inBufLen(std::max(inputLength, 0)),
      outputBuffer(static_cast<std::size_t>(outBufLen)),
      inputBuffer(static_cast<std::size_t>(inBufLen)),
      threadPeriod(static_cast<std::uint32_t>(std::max(pauseMs, 0))),
      exchangeLock_(std::make_shared<std::mutex>()) {}

usbHidCommunication::~usbHidCommunication() {
  stopTouchInput();
  AbordThread();
  detachUsbDevice();
  if (inputThread_.joinable()) inputThread_.join();
  notices_.clear();
}

std::shared_ptr<hid::Device> usbHidCommunication::writeHandle() const {
  std::lock_guard guard(handlesMutex_);
  return WriteHandle;
}

std::shared_ptr<hid::Device> usbHidCommunication::readHandle() const {
  std::lock_guard guard(handlesMutex_);
  return ReadHandle;
}

// openInterface may swap the mutex while a caller waits on it; the returned share keeps the old
// one alive until that caller has finished.
std::shared_ptr<std::mutex> usbHidCommunication::exchangeLock() const {
  std::lock_guard guard(handlesMutex_);
  return exchangeLock_;
}

std::string usbHidCommunication::Real_PID() const {
  std::lock_guard guard(handlesMutex_);
  return m_Real_PID;
}

std::string usbHidCommunication::openFailure() const {
  std::lock_guard guard(handlesMutex_);
  return openFailure_;
}

std::string usbHidCommunication::portPath() const {
  std::lock_guard guard(handlesMutex_);
  return portPath_;
}

// ---- search, open, close -----------------------------------------------------------

void usbHidCommunication::findDevice(std::uint16_t vendorId, std::uint16_t productId,
                                     std::string_view preferredPort) {
  search(vendorId, productId, preferredPort, false);
}

void usbHidCommunication::findDeviceOnPort(std::uint16_t vendorId, std::uint16_t productId,
                                           std::string_view port) {
  search(vendorId, productId, port, true);
}

bool usbHidCommunication::acceptsInterface(std::uint16_t vendorId, std::uint16_t productId,
                                           const std::string& lowerId) const {
  return lowerId.find(hardwareIdMatchText(vendorId, productId)) != std::string::npos &&
         interfaceRuleAccepts(iInterface, lowerId);
}

std::string usbHidCommunication::portOfAnother(std::uint16_t vendorId, std::uint16_t productId,
                                               std::string_view port) const {
  for (const auto& info : hid::host().enumerate()) {
    if (info.portPath.empty() || info.portPath == port) continue;
    if (acceptsInterface(vendorId, productId, toLower(info.hardwareId))) return info.portPath;
  }
  return {};
}

void usbHidCommunication::search(std::uint16_t vendorId, std::uint16_t productId, std::string_view port,
                                 bool onlyThatPort) {
  detachUsbDevice();
  deviceAttachedButBroken = false;
  {
    std::lock_guard guard(handlesMutex_);
    openFailure_.clear();
  }
  const auto accepts = [&](const std::string& lowerId) { return acceptsInterface(vendorId, productId, lowerId); };
  const auto interfaces = hid::host().enumerate();
  if (!port.empty()) {
    for (const auto& info : interfaces) {
      const std::string id = toLower(info.hardwareId);
      if (info.portPath != port || !accepts(id)) continue;
      openInterface(info, vendorId, productId, id);
      return;
    }
  }
  if (onlyThatPort) return;
  int skipped = 0;
  for (const auto& info : interfaces) {
    const std::string id = toLower(info.hardwareId);
    if (!accepts(id)) {
      if (++skipped > proto::kMaxSkippedInterfaces) return;
      continue;
    }
    openInterface(info, vendorId, productId, id);
    return;
  }
}

bool usbHidCommunication::openInterface(const hid::InterfaceInfo& info, std::uint16_t vendorId,
                                        std::uint16_t productId,
                                        const std::string& lowerHardwareId) {
  auto& host = hid::host();
  {
    std::lock_guard guard(handlesMutex_);
    if (productId == 0) {
      const auto at = lowerHardwareId.find("&pid_");
      m_Real_PID = at == std::string::npos ? std::string() : lowerHardwareId.substr(at + 5, 4);
    }
    m_VID = vendorId;
    m_PID = productId;
  }
  // A controller that is there but cannot be opened (the node's permissions)
  // must not look like no controller at all.
  const auto noteFailure = [&] {
    const std::string why = host.openError(info.path);
    std::lock_guard guard(handlesMutex_);
    openFailure_ = info.hardwareId + " (" + info.path + ")" + (why.empty() ? "" : ": " + why);
  };
  std::shared_ptr<hid::Device> writer = host.open(info.path, hid::Access::Write);
  if (!writer) {
    noteFailure();
    return false;
  }
  // The system owns the touch collection's input; that handle serves feature
  // reports and strings only.
  const auto readAccess =
      iInterface == proto::kTouchInterface ? hid::Access::None : hid::Access::Read;
  std::shared_ptr<hid::Device> reader = host.open(info.path, readAccess);
  if (!reader) {
    noteFailure();
    deviceAttachedButBroken = true;
    return false;
  }
  const hid::Capabilities caps = writer->capabilities().value_or(hid::Capabilities{});
  {
    std::lock_guard guard(handlesMutex_);
    WriteHandle = std::move(writer);
    ReadHandle = std::move(reader);
    devicePath = info.path;
    portPath_ = info.portPath;
    hardwareId_ = info.hardwareId;
    exchangeLock_ = exchangeLockFor(info.physicalPath);
    m_FeatureByteLength = 0;
  }
  {
    std::lock_guard guard(inputMutex);
    inBufLen = caps.inputReportByteLength;
    inputBuffer.assign(static_cast<std::size_t>(inBufLen), 0);
  }
  {
    std::lock_guard guard(outputMutex_);
    outBufLen = caps.outputReportByteLength;
    outputBuffer.assign(static_cast<std::size_t>(outBufLen), 0);
  }
  deviceAttachedButBroken = false;
  deviceAttached = true;
  return true;
}

void usbHidCommunication::detachUsbDevice() {
  // A reader thread must never outlive the handle it reads.
  stopTouchInput();
  // Both stops come before the deviceAttached test, so they run even when no device is attached.
  AbordThread();
  if (!deviceAttached) return;
  std::shared_ptr<hid::Device> writer;
  std::shared_ptr<hid::Device> reader;
  {
    std::lock_guard guard(handlesMutex_);
    deviceAttached = false;
    deviceAttachedButBroken = false;
    m_FeatureByteLength = 0;
    // Moving the handles out under the lock makes later callers get null, while the cancelling
    // below runs without holding up handlesMutex_.
    writer = std::move(WriteHandle);
    reader = std::move(ReadHandle);
  }
  // Callers still in an exchange hold their own reference; cancelling ends
  // their waits, and the handles close when the last reference goes.
  if (writer) writer->cancelIo();
  if (reader) reader->cancelIo();
}

// The device is queried with the lock released. The result is stored only if WriteHandle is still
// the same device, so a close or reopen meanwhile cannot leave the old device's length cached.
// Failed queries leave 0, and the next call asks again.
std::uint16_t usbHidCommunication::getFeatureByteLength() {
  std::shared_ptr<hid::Device> writer;
  {
    std::lock_guard guard(handlesMutex_);
    if (m_FeatureByteLength != 0 || !WriteHandle) return m_FeatureByteLength;
    writer = WriteHandle;
  }
  const auto caps = writer->capabilities();
  std::lock_guard guard(handlesMutex_);
  if (caps && WriteHandle == writer) m_FeatureByteLength = caps->featureReportByteLength;
  return m_FeatureByteLength;
}

// ---- feature reports and strings -------------------------------------------------------

std::vector<std::uint8_t> usbHidCommunication::hid_get_feature(std::uint8_t reportId,
                                                               bool& success,
                                                               std::uint16_t length) {
  success = false;
  // A length of 0 selects the device's own feature report length.
  const std::uint16_t n = length == 0 ? getFeatureByteLength() : length;
  // A feature length of 0 leaves no room for the report id: a failed read.
  if (n == 0) return {};
  std::vector<std::uint8_t> buffer(n, 0);
  buffer[0] = reportId;
  const auto reader = readHandle();
  // Without a reader the result still has n bytes, the report id and then zeros, so callers must
  // judge by success and not by size.
  if (!reader) return buffer;
  const auto lock = exchangeLock();
  // The guard is declared after the shared pointer and so is destroyed first: the mutex is
  // unlocked before its last share can go.
  std::lock_guard exchange(*lock);
  success = reader->getFeature(buffer);
  return buffer;
}

std::vector<std::uint8_t> usbHidCommunication::hid_get_feature(std::uint8_t reportId,
                                                               bool& success) {
  return hid_get_feature(reportId, success, 0);
}

std::vector<std::uint8_t> usbHidCommunication::hid_get_feature(std::uint8_t reportId) {
  bool ignored = false;
  return hid_get_feature(reportId, ignored, 0);
}

bool usbHidCommunication::hid_set_feature(std::span<const std::uint8_t> buffer) {
  const std::uint16_t n = getFeatureByteLength();
  // Exactly n bytes are sent: with a feature length of 64, a 63-byte buffer is refused and a
  // 65-byte one loses its last byte.
  if (n == 0 || buffer.size() < n) return false;
  const auto writer = writeHandle();
  if (!writer) return false;
  const auto lock = exchangeLock();
  std::lock_guard exchange(*lock);
  return writer->setFeature(buffer.first(n));
}

usbHidCommunication::IndexString usbHidCommunication::get_index_string(std::uint8_t index,
                                                                       bool& success) {
  IndexString raw{};
  success = false;
  // Unlike the feature reports, this takes no exchange lock. Without a reader the result stays all
  // zeros and success false.
  if (const auto reader = readHandle()) success = reader->indexedString(index, raw);
  return raw;
}

// ---- output and input reports -------------------------------------------------------------

bool usbHidCommunication::send_bytes(std::span<const std::uint8_t> data, std::uint16_t length) {
  if (length > data.size()) return false;
  bool ok = false;
  {
    // Held through the write, because the shared outputBuffer itself is sent and a second sender
    // would overwrite it. writeHandle takes handlesMutex_ inside this lock, so the reverse order
    // must not be introduced elsewhere.
    std::lock_guard guard(outputMutex_);
    if (length > outputBuffer.size()) return false;
    if (length == 0) return true;
    // The whole buffer goes out whatever the length: 10 bytes in a 64-byte report are followed by
    // 54 bytes of 0xFF.
    std::fill(outputBuffer.begin(), outputBuffer.end(), std::uint8_t{0xFF});
    std::copy_n(data.begin(), length, outputBuffer.begin());
    if (const auto writer = writeHandle()) {
      ok = writer->writeOutput(outputBuffer, std::chrono::milliseconds(proto::kIoLimitMs));
    }
  }
  // The pause comes after the lock is released, so other senders need not wait for it. It also
  // follows a failed write.
  platform::clock().sleepMs(threadPeriod.load());
  return ok;
}

bool usbHidCommunication::read_bytes(std::span<std::uint8_t> destination, std::int32_t length) {
  if (length < 0) return false;
  const auto n = static_cast<std::size_t>(length);
  // Cleared before the remaining checks, so a refused read leaves zeros in the destination and not
  // an older report.
  std::fill_n(destination.begin(), std::min(n, destination.size()), std::uint8_t{0});
  if (n > destination.size()) return false;
  std::lock_guard guard(inputMutex);
  if (n > inputBuffer.size()) return false;
  // Returns before the first byte is cleared, so a zero-length read does not use up the report.
  if (n == 0) return true;
  std::copy_n(inputBuffer.begin(), n, destination.begin());
  // The same report must not be taken twice as new.
  inputBuffer[0] = 0;
  return true;
}

bool usbHidCommunication::isActive(bool clear) {
  const bool active = m_bytesRead.load() > 0;
  if (active && clear) m_bytesRead = 0;
  return active;
}

void usbHidCommunication::requestDeviceNotificationsToForm(hid::NoticeHandler form) {
  // The subscription is kept in notices_ through closes and new searches; each call adds another.
  notices_.push_back(hid::host().subscribe(std::move(form)));
}

// ---- manufacturer string -------------------------------------------------------------------

std::string manufacturerText(std::span<const std::uint8_t> utf16le) {
  std::string text;
  // The i + 1 test drops an odd last byte, and the text stops at 64 characters.
  for (std::size_t i = 0; i + 1 < utf16le.size() && text.size() < 64; i += 2) {
    const unsigned c = utf16le[i] | (utf16le[i + 1] << 8);
    if (c == 0) break;
    // One character beyond a single byte discards the whole text: 41 00 42 00 00 00 gives "AB",
    // but 41 01 anywhere before the terminator gives an empty string.
    if (c > 0xFF) return {};
    text.push_back(static_cast<char>(c));
  }
  return text;
}

std::string usbHidCommunication::manufacturerText() {
  std::array<std::uint8_t, hid::kManufacturerStringBytes> raw{};
  const auto reader = readHandle();
  if (!reader || !reader->manufacturerString(raw)) return {};
  // The qualifier is required: inside the class the member of the same name hides the free
  // function.
  return UsbHid::manufacturerText(raw);
}

}  // namespace UsbHid
