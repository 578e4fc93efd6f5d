// Commands, status words, the bulk read and the debug interface.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "device/controller/command_encode.h"
#include "device/controller/controller_protocol.h"
#include "device/controller/identity_rules.h"
#include "device/controller/lumivane_device.h"
#include "device/controller/status_decode.h"
#include "device/hid/wire_bytes.h"
#include "device/parameters/parameter_error.h"
#include "platform/clock.h"

namespace lv_device {

namespace p = protocol;
namespace wire = UsbHid::wire;

namespace {

constexpr std::int64_t kDebugWaitMs = 2000;
constexpr std::int64_t kDebugSettleMs = 500;
constexpr std::int64_t kPollMs = 10;
// After the wake-up, before the stream command, so that a woken controller takes it.
constexpr std::int64_t kWakeUpSettleMs = 40;
// After each command of a type S debug interface start or stop.
constexpr std::int64_t kDebugCommandPauseMs = 100;
constexpr std::uint32_t kStatusVersionFrom = 0x1331;
constexpr std::uint16_t kStatusSvnFrom = 0x134;

bool isTRU(const std::string& t) { return t == "T" || t == "R" || t == "U"; }

// The power-on-palm rule needs "LVS_CFG"; a controller whose legacy table
// lacks it (protocol 2 loads none) has no such rule, rather than no status.
bool palmRuleApplies(const parameters::Parameters& model, std::uint32_t firmwareId) {
  try {
    return powerOnPalmRule(firmwareId, model.get("LVS_CFG"));
  } catch (const parameters::ParameterError&) {
    return false;
  }
}

// A status that cannot be read, for whatever reason, is a state that cannot be told.
std::int16_t protocol2Flag(LumivaneDevice& device, const std::atomic<bool>& flag) {
  try {
    if (!device.ControllerUpdateStatus()) return -1;
  } catch (const std::exception&) {
    return -1;
  }
  return flag ? 1 : 0;
}

}  // namespace

void LumivaneDevice::pumpMessages() {
  if (m_HidTouch && m_HidTouch->messagePump) m_HidTouch->messagePump();
}

void LumivaneDevice::openThread() {
  if (m_HidCustom) m_HidCustom->enableStreaming();
}

void LumivaneDevice::closeThread() {
  if (m_HidCustom) m_HidCustom->AbordThread();
}

bool LumivaneDevice::ControllerSendCommand(UsbHid::usbHidCommunication* hid, std::uint8_t code,
                                           std::uint16_t value) {
  const std::string type = ControllerType();
  const std::uint32_t fw = m_firmwareId;
  if (isTRU(type)) {
    if (m_ProtocolVersion != 1 || hid == nullptr) return false;
    if (code == p::kCmdDebugStream && value == 1) openThread();
    const auto report = commandOutputReport(fw, code, value);
    const bool sent = hid->send_bytes(report, static_cast<std::uint16_t>(report.size()));
    if (commandCodeAsSent(fw, code) == p::kCmdDebugStream && value == 0) closeThread();
    return sent;
  }
  if (type == "S" && m_HidTouch) {
    const auto payload = vendorCommandPayload(code, value);
    return m_HidTouch->send_feature_report(p::kTransportVendorCommand, payload,
                                           static_cast<std::uint16_t>(payload.size()));
  }
  return false;
}


bool LumivaneDevice::ControllerUpdateStatus() {
  const bool palm = palmRuleApplies(m_Parameters, m_firmwareId);
  const std::uint8_t protocolVersion = m_ProtocolVersion;
  if (protocolVersion == 1) {
    if (!m_HidTouch) return false;
    bool ok = false;
    const auto report = m_HidTouch->hid_get_feature(p::kReportStatus, ok);
    if (!ok) return false;
    const auto words = statusWordsFromFeature(report);
    if (!words) return false;
    applyStatusWords(*this, *words, palm);
    return true;
  }
  if (protocolVersion == 2) {
    ControllerSendCommand(m_HidTouch.get(), p::kCmdStatusRequest, p::kStatusSelector);
    bool ok = false;
    const auto reply = ControllerGetBuffer(ok);
    // A reply cut short is a failed read even when its first bytes look whole.
    if (!ok) return false;
    const auto words = statusWordsFromBulk(reply);
    if (!words) return false;
    applyStatusWords(*this, *words, palm);
    return true;
  }
  applyStatusWords(*this, StatusWords{}, palm);
  return false;
}

std::int16_t LumivaneDevice::CalibrationOnGoing() {
  if (!touchAttached()) return -1;
  const std::string type = ControllerType();
  if (type == "R" || type == "X") return -1;
  if (m_ProtocolVersion == 2) return protocol2Flag(*this, Status_CalibrationFull);
  const std::uint32_t upper = m_firmwareId >> 16;
  const bool versionOk =
      upper > kStatusVersionFrom || (upper == kStatusVersionFrom && m_SVNRevision >= kStatusSvnFrom);
  if (m_ProtocolVersion == 1 && (versionOk || type == "S")) {
    try {
      bool ok = false;
      const auto r = m_HidTouch->hid_get_feature(p::kReportStatus, ok);
      const auto calibration = ok ? wire::get8(r, 2) : std::nullopt;
      if (!calibration) return -1;
      return (*calibration & 1U) != 0 ? 1 : 0;
    } catch (const std::exception&) {
      return -1;
    }
  }
  return -1;
}

std::int16_t LumivaneDevice::IsInFlashMode() {
  if (!touchAttached()) return -1;
  const std::string type = ControllerType();
  if (type == "R" || type == "X") return -1;
  if (m_ProtocolVersion == 2) return protocol2Flag(*this, Status_FlashMode);
  const std::uint32_t upper = m_firmwareId >> 16;
  const bool versionOk =
      upper > kStatusVersionFrom || (upper == kStatusVersionFrom && m_SVNRevision >= kStatusSvnFrom);
  if (m_ProtocolVersion == 1 && versionOk) {
    try {
      bool ok = false;
      const auto r = m_HidTouch->hid_get_feature(p::kReportStatus, ok);
      const auto id = ok ? wire::get8(r, 0) : std::nullopt;
      if (!id) return -1;
      // Byte 0 is the report id 0xF0, whose bit 4 is always set.
      return (*id & 0x10U) != 0 ? 1 : 0;
    } catch (const std::exception&) {
      return -1;
    }
  }
  return -1;
}

std::vector<std::uint8_t> LumivaneDevice::ControllerGetBuffer(bool& ok) {
  ok = false;
  std::vector<std::uint8_t> result;
  if (!m_HidTouch) return result;
  std::uint32_t pending = 1;
  // The controller counts down; a reply that keeps announcing data cannot keep
  // the station reading past the largest reply it could hold.
  constexpr std::size_t kMaxBulkBytes = 1U << 20;
  while (pending > 0) {
    const p::BulkReport* chosen = &p::kBulkReports.back();
    for (const auto& b : p::kBulkReports) {
      if (pending <= b.maxPending) {
        chosen = &b;
        break;
      }
    }
    bool readOk = false;
    const auto reply = m_HidTouch->hid_get_feature(chosen->id, readOk, chosen->length);
    if (!readOk) return result;
    const std::size_t room = chosen->length - p::kBulkHeader;
    const std::size_t n = std::min<std::size_t>({pending, room, reply.size() > p::kBulkHeader
                                                                    ? reply.size() - p::kBulkHeader
                                                                    : 0});
    result.insert(result.end(), reply.begin() + p::kBulkHeader,
                  reply.begin() + static_cast<std::ptrdiff_t>(p::kBulkHeader + n));
    // A reply too short to say what is still pending is a failed read.
    const auto stillPending = wire::get16be(reply, 1);
    if (!stillPending) return result;
    pending = *stillPending;
    if (result.size() > kMaxBulkBytes) return result;
  }
  ok = true;
  return result;
}

bool LumivaneDevice::waitForStream(bool wantData) {
  auto& clock = platform::clock();
  // Each report of the input thread wakes the wait, so that the wait does not
  // outrun the thread it waits for.
  std::mutex m;
  std::condition_variable arrived;
  const int token = m_HidCustom->add_EventNewData([&](UsbHid::usbHidCommunication&) {
    std::lock_guard lock(m);
    arrived.notify_all();
  });
  const auto deadline = clock.now() + std::chrono::milliseconds(kDebugWaitMs);
  bool reached = false;
  while (clock.now() < deadline) {
    {
      std::unique_lock lock(m);
      // Starting waits for the first report; stopping waits until reports no
      // longer arrive between two polls.
      reached = clock.waitFor(lock, arrived, std::chrono::milliseconds(kPollMs), [&] {
        return wantData ? m_HidCustom->isActive() : false;
      });
      if (!wantData) reached = !m_HidCustom->isActive(true);
    }
    if (reached) break;
    pumpMessages();
  }
  m_HidCustom->remove_EventNewData(token);
  if (!reached) return false;
  for (std::int64_t waited = 0; waited < kDebugSettleMs; waited += kPollMs) {
    clock.sleepMs(kPollMs);
    pumpMessages();
  }
  return true;
}

void LumivaneDevice::ControllerStartDebugInterface() {
  if (!touchAttached()) return;
  const std::string type = ControllerType();
  if (type == "S") {
    ControllerStartDebugInterface_RQ();
    m_DebugInterfaceOpen = true;
    return;
  }
  if (m_DebugInterfaceOpen || m_ProtocolVersion != 1 || !m_HidCustom) return;
  if (!m_HidCustom->threadRunning()) m_HidCustom->enableStreaming();
  if (type == "T" && !m_HidTouch->WakeUp_Device()) return;
  platform::clock().sleepMs(kWakeUpSettleMs);
  ControllerSendCommand(m_HidTouch.get(), p::kCmdDebugStream, 1);
  (void)m_HidCustom->isActive(true);
  if (!waitForStream(true)) return;
  m_DebugInterfaceOpen = true;
}

void LumivaneDevice::ControllerStopDebugInterface() {
  if (!touchAttached()) return;
  const std::string type = ControllerType();
  if (type == "S") {
    ControllerStopDebugInterface_RQ();
    m_DebugInterfaceOpen = false;
    return;
  }
  if (!m_DebugInterfaceOpen || m_ProtocolVersion != 1 || !m_HidCustom) return;
  ControllerSendCommand(m_HidTouch.get(), p::kCmdDebugStream, 0);
  (void)m_HidCustom->isActive(true);
  if (!waitForStream(false)) return;
  m_DebugInterfaceOpen = false;
}

void LumivaneDevice::ControllerStartDebugInterface_RQ() {
  if (!touchAttached()) return;
  if (ControllerType() != "S") {
    ControllerStartDebugInterface();
    return;
  }
  m_DebugInterfaceOpen = true;
  ControllerSendCommand(m_HidTouch.get(), p::kCmdDebugStream, 1);
  platform::clock().sleepMs(kDebugCommandPauseMs);
  ControllerSendCommand(m_HidTouch.get(), p::kCmdImageSource,
                        static_cast<std::uint16_t>(m_currentImgSrc & 0xFF));
  platform::clock().sleepMs(kDebugCommandPauseMs);
}

void LumivaneDevice::ControllerStopDebugInterface_RQ() {
  if (!touchAttached()) return;
  if (ControllerType() != "S") {
    ControllerStopDebugInterface();
    return;
  }
  if (!m_HidTouch->WakeUp_Device()) return;
  m_DebugInterfaceOpen = false;
  ControllerSendCommand(m_HidTouch.get(), p::kCmdDebugStream, 0);
  platform::clock().sleepMs(kDebugCommandPauseMs);
}

}  // namespace lv_device
