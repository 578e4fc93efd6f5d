// Moving the controller's parameters between the station's parameter models
// and the controller's working memory.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "device/controller/controller_protocol.h"
#include "device/controller/lumivane_device.h"
#include "device/controller/operator_notice.h"
#include "device/controller/parameter_image.h"
#include "device/hid/hid_protocol.h"
#include "device/hid/wire_bytes.h"
#include "device/parameters/tagged_record.h"
#include "device/timed_pauses.h"
#include "platform/clock.h"

namespace lv_device {

namespace proto = UsbHid::protocol;
namespace p = protocol;

namespace {

constexpr int kImageReadAttempts = 16;
constexpr std::uint32_t kImageReadPauseMs = 300;
constexpr std::int64_t kParameterModeSettleMs = 100;
constexpr std::int64_t kParameterModeLimitMs = 200;
constexpr std::int64_t kParameterModePollMs = 2;
// After the type S parameter image is written, before the next report.
constexpr std::int64_t kImageWrittenPauseMs = 1;
constexpr std::size_t kCommandBlockValues = 14;
constexpr std::size_t kCommandBlockFirst = 4;

// The sized report that carries a tagged record of `n` bytes; nothing above the largest.
std::optional<std::uint8_t> recordReport(std::size_t n) {
  if (n < 4) return 0xC0;
  if (n < 16) return 0xC2;
  if (n < 63) return 0xC4;
  if (n < 127) return 0xC5;
  if (n < 255) return 0xC6;
  if (n < 1023) return 0xC8;
  return std::nullopt;
}

}  // namespace

bool LumivaneDevice::tx_usb() {
  if (ProtocolVersion() != 1) return false;
  const std::string type = ControllerType();
  if (type == "T" || type == "R") {
    if (!customAttached()) return false;
    if (type == "T" && (!m_HidTouch || !m_HidTouch->WakeUp_Device())) return false;
    std::vector<std::uint16_t> words(kParameterImageWords, 0);
    const auto table = m_Parameters.getConfiguration();
    if (table.size() > kMaxEntriesChecked || !confd2usbd(table, words, kParameterImageBytes)) return false;
    words[kCheckWord] = imageCheckWord(words);
    // The controller takes the image whole as the output report: its first
    // byte in the place of the report id, the rest of the report 0xFF.
    const auto image = imageBytes(words);
    const bool wasOpen = DebugInterfaceOpen();
    ControllerStartDebugInterface();
    const bool sent = m_HidCustom->send_bytes(image, static_cast<std::uint16_t>(image.size()));
    if (!wasOpen) ControllerStopDebugInterface();
    return sent;
  }
  if (type == "S") {
    if (!m_HidTouch) return false;
    std::vector<std::uint8_t> image(kParameterImageBytes, 0);
    const auto table = m_Parameters.getConfiguration();
    if (!confd2usbd(table, std::span<std::uint8_t>(image), kParameterImageBytes)) return false;
    if (!m_HidTouch->send_feature_report(proto::code(proto::TransportCode::WriteImage), image,
                                         static_cast<std::uint16_t>(image.size())))
      return false;
    platform::clock().sleepMs(kImageWrittenPauseMs);
    return true;
  }
  return false;
}

bool LumivaneDevice::rx_usb() {
  if (ProtocolVersion() != 1) return false;
  const std::string type = ControllerType();
  if (type == "T" || type == "R") {
    if (!customAttached()) return false;
    if (type == "T" && (!m_HidTouch || !m_HidTouch->WakeUp_Device())) return false;
    std::vector<std::uint16_t> good;
    std::vector<std::uint8_t> copy(1 + kParameterImageBytes + 1, 0);
    for (int attempt = 0; attempt < kImageReadAttempts && good.empty(); ++attempt) {
      ControllerSendCommand(m_HidTouch.get(), p::kCmdImageSource, kImageSourceParameters);
      AdvSleep(kImageReadPauseMs, 1);
      if (!m_HidCustom->read_bytes(copy, static_cast<std::int32_t>(copy.size()))) continue;
      auto words = imageWords(std::span<const std::uint8_t>(copy).subspan(1, kParameterImageBytes));
      if (checkedImageGood(words)) good = std::move(words);
    }
    ControllerSendCommand(m_HidTouch.get(), p::kCmdImageSource,
                          static_cast<std::uint8_t>(currentImgSrc() & 0xFF));
    if (good.empty()) return false;
    auto table = m_Parameters.getConfiguration();
    if (!usbd2confd(table, std::span<const std::uint16_t>(good))) return false;
    m_Parameters.setConfiguration(table);
    return true;
  }
  if (type == "S") {
    if (!m_HidTouch) return false;
    auto table = m_Parameters.getConfiguration();
    const std::size_t n = table.size() * 6;
    if (n == 0 || n > kParameterImageBytes) return false;
    std::vector<std::uint8_t> image(n, 0);
    if (!m_HidTouch->receive_feature_report(proto::code(proto::TransportCode::ReadImage), image,
                                            static_cast<std::uint16_t>(n)))
      return false;
    if (!usbd2confd(table, std::span<const std::uint8_t>(image))) return false;
    m_Parameters.setConfiguration(table);
    return true;
  }
  return false;
}

bool LumivaneDevice::ControllerGetParams() {
  if (ProtocolVersion() != 1) {
    ResizeArrays();
    return false;
  }
  if (!touchAttached()) return false;
  if (m_Parameters.isEmpty()) m_Parameters.create_default_config();
  const bool wasOpen = DebugInterfaceOpen();
  ControllerStartDebugInterface();
  if (!rx_usb()) {
    if (!wasOpen) ControllerStopDebugInterface();
    return false;
  }
  m_FrameWidth = static_cast<std::uint16_t>(m_Parameters.get("Phy_Frmbuf_W"));
  m_FrameHeight = static_cast<std::uint16_t>(m_Parameters.get("Phy_Frmbuf_H"));
  m_FirstCS = static_cast<std::uint16_t>(m_Parameters.get("Phy_X1"));
  m_LastCS = static_cast<std::uint16_t>(m_Parameters.get("Phy_Xn"));
  m_FirstCD = static_cast<std::uint16_t>(m_Parameters.get("Phy_Y1"));
  m_LastCD = static_cast<std::uint16_t>(m_Parameters.get("Phy_Yn"));
  if (!wasOpen) ControllerStopDebugInterface();
  ResizeArrays();
  return true;
}

bool LumivaneDevice::ControllerSendParams() {
  if (ProtocolVersion() != 2 || !m_HidTouch) return false;
  auto& clock = platform::clock();
  ControllerSendCommand(m_HidTouch.get(), p::kCmdParameterMode, 1);
  clock.sleepMs(kParameterModeSettleMs);
  ControllerUpdateStatus();
  const auto deadline = clock.now() + std::chrono::milliseconds(kParameterModeLimitMs);
  while (!Status_FlashMode && !Status_ParameterMode && clock.now() <= deadline) {
    ControllerUpdateStatus();
    pumpMessages();
    clock.sleepMs(kParameterModePollMs);
  }
  if (!Status_FlashMode && !Status_ParameterMode && clock.now() > deadline) return false;

  std::string errors;
  std::vector<std::uint8_t> report(std::max<std::size_t>(m_HidTouch->getFeatureByteLength(), 1), 0);
  const auto all = m_HeadedParameters.snapshot();
  for (const auto& [id, parameter] : all) {
    if (parameter.UpToDate || !parameter.Available) continue;
    const std::size_t n = std::size_t{parameter.Length} + 6;
    const auto reportId = recordReport(n);
    if (!reportId) return false;
    std::vector<std::uint8_t> record;
    bool ok = false;
    try {
      record = m_HeadedParameters.PacketizeOne(id, ok);
    } catch (const std::exception& e) {
      errors += "'" + parameter.Name + "' / UID = " + std::to_string(id + 1) + ". Exception = " + e.what() + "\r\n";
      continue;
    }
    if (!ok) continue;
    // A record longer than the feature report is not sent cut short.
    if (record.size() + 1 > report.size()) {
      errors += "'" + parameter.Name + "' / UID = " + std::to_string(id + 1);
      continue;
    }
    report[0] = *reportId;
    std::copy(record.begin(), record.end(), report.begin() + 1);
    if (!m_HidTouch->hid_set_feature(report)) errors += "'" + parameter.Name + "' / UID = " + std::to_string(id + 1);
  }
  if (!errors.empty()) {
    showOperatorMessage("Impossible to send parameter\r\n" + errors, "Lumivane GUI - Error", NoticeIcon::Warning);
  }
  ResizeArrays();
  ControllerSendCommand(m_HidTouch.get(), p::kCmdParameterMode, 0);
  return true;
}

void LumivaneDevice::GetParametersByCommand() {
  std::array<std::atomic<std::int32_t>*, kCommandBlockValues> fields{
      &m_Command_XMLS_ID1,    &m_Command_XMLS_ID2,    &m_Command_Phy_Frmbuf_W, &m_Command_Phy_Frmbuf_H,
      &m_Command_Phy_X0,      &m_Command_Phy_X1,      &m_Command_Phy_Y0,       &m_Command_Phy_Y1,
      &m_Command_LVS_CFG,     &m_Command_LCD_W_mm_x10, &m_Command_LCD_H_mm_x10, &m_Command_AUTOCAL_GEN_CFG,
      &m_Command_CAL_NFRAMES, &m_Command_THRESHOLD};
  bool ok = false;
  UsbHid::usbHidCommunication::IndexString block{};
  if (m_HidTouch) block = m_HidTouch->get_index_string(p::kString129, ok);
  // A block too short for every value is one the controller did not give.
  std::array<std::int32_t, kCommandBlockValues> values{};
  for (std::size_t i = 0; ok && i < fields.size(); ++i) {
    const auto v = UsbHid::wire::get16(block, kCommandBlockFirst + 2 * i);
    ok = v.has_value();
    if (ok) values[i] = *v;
  }
  if (!ok) values.fill(0);
  m_SupportCommandSpeedup = ok;
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i]->store(values[i]);
}

}  // namespace lv_device
