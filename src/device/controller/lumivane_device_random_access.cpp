// Reading and writing the controller's random-access parameters: feature
// report 0xF3 on the random-access handle, and for type S registers outside
// the identification group the command transport's register access.
#include <algorithm>
#include <optional>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "device/hid/hid_protocol.h"
#include "device/timed_pauses.h"
#include "platform/clock.h"

namespace lv_device {

namespace proto = UsbHid::protocol;

namespace {

using random_access::kAddressOnly;
using random_access::kLongData;
using random_access::kReadChunk;
using random_access::kReplyData;
using random_access::kReport;
using random_access::kWriteChunk;
constexpr int kAttempts = 3;
constexpr std::int64_t kCalibrationLimitMs = 2500;
constexpr std::int64_t kCalibrationPollMs = 10;
constexpr std::int64_t kExchangeLimitMs = 5000;
constexpr std::int64_t kExchangePauseMs = 2;

using Hid = UsbHid::usbHidCommunication;

// Sends the report until it is taken or the time is up.
bool sendUntilTaken(Hid& hid, std::span<const std::uint8_t> report, bool bigEndianWrite) {
  auto& clock = platform::clock();
  const auto deadline = clock.now() + std::chrono::milliseconds(kExchangeLimitMs);
  for (;;) {
    if (hid.hid_set_feature(report)) return true;
    if (clock.now() >= deadline) return false;
    if (bigEndianWrite) AdvSleep(1, 2);
    else clock.sleepMs(kExchangePauseMs);
  }
}

bool fetch(Hid& hid, std::vector<std::uint8_t>& reply) {
  auto& clock = platform::clock();
  const auto deadline = clock.now() + std::chrono::milliseconds(kExchangeLimitMs);
  for (;;) {
    bool ok = false;
    reply = hid.hid_get_feature(kReport, ok);
    clock.sleepMs(kExchangePauseMs);
    if (ok) return true;
    if (clock.now() >= deadline) return false;
  }
}

// Request, then reply with a matching address echo, up to three times.
bool readChunk(Hid& hid, std::vector<std::uint8_t>& request, std::vector<std::uint8_t>& reply) {
  bool fetched = false;
  for (int attempt = 0; attempt < kAttempts && !fetched; ++attempt) {
    if (!sendUntilTaken(hid, request, false)) return false;
    fetched = fetch(hid, reply);
  }
  if (!fetched || reply.size() < kReplyData) return false;
  return std::equal(request.begin() + 2, request.begin() + 6, reply.begin() + 2);
}

// A running calibration is waited out (bounded) before the controller's memory is touched.
bool calibrationOver(LumivaneDevice& device) {
  auto& clock = platform::clock();
  const auto deadline = clock.now() + std::chrono::milliseconds(kCalibrationLimitMs);
  while (device.CalibrationOnGoing() == 1 && clock.now() <= deadline) clock.sleepMs(kCalibrationPollMs);
  return clock.now() <= deadline;
}

// The channel's form once the controller may be touched: the random-access
// handle attached, protocol 1, no calibration running, and a family that has
// the channel (a read or write that did nothing is not reported as done).
std::optional<RandomAccessForm> readyForm(LumivaneDevice& device) {
  if (!device.m_HidParams || !device.m_HidParams->isDeviceAttached() || device.ProtocolVersion() != 1)
    return std::nullopt;
  if (!calibrationOver(device)) return std::nullopt;
  return randomAccessForm(device.ControllerType());
}

bool viaRegisters(RandomAccessForm form, const RandomAccessParameter& parameter) {
  return form == RandomAccessForm::LittleEndian && parameter.isRegister();
}

// The register block for the command transport: the word address first, room
// for the value after it; nullopt when the access is not in whole words or
// there is no touch handle to carry it.
std::optional<std::vector<std::uint8_t>> registerBlock(const LumivaneDevice& device, RandomAccessForm form,
                                                       const RandomAccessParameter& parameter) {
  const std::size_t nb = parameter.NbBytes();
  if (parameter.Address() % 4 != 0 || nb % 4 != 0 || !device.m_HidTouch) return std::nullopt;
  std::vector<std::uint8_t> block(nb + 4, 0);
  putRandomAccessAddress(block, form, parameter.Address());
  return block;
}

}  // namespace

bool LumivaneDevice::readRandomAccessParameter(RandomAccessParameter& parameter) {
  try {
    const auto form = readyForm(*this);
    if (!form) return false;
    const std::size_t nb = parameter.NbBytes();
    std::vector<std::uint8_t> value(nb, 0);
    if (viaRegisters(*form, parameter)) {
      auto buffer = registerBlock(*this, *form, parameter);
      if (!buffer) return false;
      if (nb > 0 && !m_HidTouch->receive_feature_report(proto::code(proto::TransportCode::ReadRegisters), *buffer,
                                                        static_cast<std::uint16_t>(nb)))
        return false;
      std::copy_n(buffer->begin(), nb, value.begin());
    } else {
      Hid& hid = *m_HidParams;
      const std::size_t length = std::max<std::size_t>(hid.getFeatureByteLength(), kReplyData);
      std::vector<std::uint8_t> request(length, 0);
      std::vector<std::uint8_t> reply;
      request[0] = kReport;
      request[1] = kAddressOnly;
      const std::size_t chunks = std::max<std::size_t>(1, (nb + kReadChunk - 1) / kReadChunk);
      for (std::size_t k = 0; k < chunks; ++k) {
        if (k > 0 && !fetch(hid, reply)) return false;
        putRandomAccessAddress(std::span(request).subspan(2), *form,
                               parameter.Address() + static_cast<std::uint32_t>(kReadChunk * k));
        if (!readChunk(hid, request, reply)) return false;
        const std::size_t n = std::min(nb - std::min(nb, kReadChunk * k), kReadChunk);
        const std::size_t available = reply.size() > kReplyData ? reply.size() - kReplyData : 0;
        // A reply shorter than its data is a failed read, not a short value.
        if (n > available) return false;
        std::copy_n(reply.begin() + kReplyData, n, value.begin() + static_cast<std::ptrdiff_t>(kReadChunk * k));
      }
    }
    const auto text = decodeRandomAccessValue(parameter.UIType(), *form, value, parameter.Value());
    if (!text) return false;
    parameter.set_Value(*text);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool LumivaneDevice::writeRandomAccessParameter(RandomAccessParameter& parameter) {
  try {
    const auto form = readyForm(*this);
    if (!form) return false;
    const std::size_t nb = parameter.NbBytes();
    const auto value = encodeRandomAccessValue(parameter.UIType(), *form, parameter.Value(), parameter.NbBytes());
    if (!value) return false;
    if (viaRegisters(*form, parameter)) {
      auto data = registerBlock(*this, *form, parameter);
      if (!data) return false;
      std::copy(value->begin(), value->end(), data->begin() + 4);
      return m_HidTouch->send_feature_report(proto::code(proto::TransportCode::WriteRegisters), *data,
                                             static_cast<std::uint16_t>(nb));
    }
    Hid& hid = *m_HidParams;
    const bool big = *form == RandomAccessForm::BigEndian;
    const std::size_t length = std::max<std::size_t>(hid.getFeatureByteLength(), 6);
    const std::size_t chunks = std::max<std::size_t>(1, (nb + kWriteChunk - 1) / kWriteChunk);
    std::vector<std::uint8_t> report(length, 0);
    report[0] = kReport;
    // A value whose single-write report would not fit the feature report goes
    // by the long-write form, which carries the address in a report of its own.
    if (chunks == 1 && 6 + nb <= length) {
      report[1] = static_cast<std::uint8_t>((nb + 4) & 0x3F);
      putRandomAccessAddress(std::span(report).subspan(2), *form, parameter.Address());
      std::copy(value->begin(), value->end(), report.begin() + 6);
      return sendUntilTaken(hid, report, big);
    }
    // Every data report must fit whole.
    if (2 + std::min(nb, kWriteChunk) > length) return false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      std::fill(report.begin() + 1, report.end(), std::uint8_t{0});
      report[1] = kAddressOnly;
      putRandomAccessAddress(std::span(report).subspan(2), *form, parameter.Address());
      if (!sendUntilTaken(hid, report, big)) return false;
      bool all = true;
      for (std::size_t k = 0; k < chunks && all; ++k) {
        const std::size_t n = std::min(kWriteChunk, nb - kWriteChunk * k);
        std::fill(report.begin() + 1, report.end(), std::uint8_t{0});
        report[1] = static_cast<std::uint8_t>(kLongData | (n & 0x3F));
        std::copy_n(value->begin() + static_cast<std::ptrdiff_t>(kWriteChunk * k), n, report.begin() + 2);
        all = sendUntilTaken(hid, report, big);
      }
      if (all) return true;
    }
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace lv_device
