// Identification of a newly attached controller and the controller check.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>

#include "device/controller/controller_protocol.h"
#include "device/controller/identity_rules.h"
#include "device/controller/lumivane_device.h"
#include "device/controller/operator_notice.h"
#include "device/controller/wire.h"
#include "platform/clock.h"

namespace lv_device {

namespace p = protocol;

namespace {

constexpr std::int64_t kSilentFirstReadMs = 1500;
constexpr std::int64_t kSleepingMs = 2000;
constexpr std::uint32_t kSvnFieldFrom = 0x377;

bool isRefusedPlatform(std::uint16_t id) {
  return std::find(p::kRefusedPlatforms.begin(), p::kRefusedPlatforms.end(), id) !=
         p::kRefusedPlatforms.end();
}

bool isTypeSFamily(std::uint32_t firmwareId) {
  const std::uint32_t f = familyDigit(firmwareId);
  return f == 2 || f == 8;
}

}  // namespace

void LumivaneDevice::readFeatureReport() {
  m_nTouchesMax = 10;
  m_NTouchPerReport = 10;
  m_NBytesTouch = 5;
  m_serialNo = 0;
  m_hardwareId = 0;
  m_firmwareId = 0;
  bool platformRefused = false;
  if (!m_HidTouch) return;
  UsbHid::usbHidCommunication& hid = *m_HidTouch;
  auto& clock = platform::clock();

  const auto started = clock.nowMs();
  bool ok = false;
  (void)hid.hid_get_feature(p::kReportIdent44, ok);
  if (clock.nowMs() - started > kSilentFirstReadMs) return;
  const std::uint16_t featureLength = hid.getFeatureByteLength();
  if (featureLength == 2) return;

  if (featureLength == p::kLongIdentFeatureLength) {
    const auto r = hid.hid_get_feature(p::kReportLongIdent, ok, p::kLongIdentFeatureLength);
    if (!ok) return;
    m_nTouchesMax = wire::u8(r, p::kLongContacts);
    m_NTouchPerReport = wire::u8(r, p::kLongContacts);
    m_serialNo = wire::u32le(r, p::kLongSerial);
    m_hardwareId = wire::u32le(r, p::kLongHardware);
    m_firmwareId = wire::u32le(r, p::kLongFirmware);
    return;
  }
  // The short layouts reach byte 20; a shorter report cannot carry them.
  if (featureLength < p::kMinIdentFeatureLength) return;

  std::vector<std::uint8_t> buffer = hid.hid_get_feature(p::kReportFirmware, ok);
  std::uint32_t fw = wire::u32le(buffer, p::kIdFirmware);
  // Where the identifier lies in the report the later steps read.
  std::size_t firmwareAt = p::kIdFirmware;
  if (fw == 0) {
    std::vector<std::uint8_t> request(featureLength, 0);
    request[0] = p::kReportFirmware;
    if (hid.hid_set_feature(request)) {
      auto alt = hid.hid_get_feature(p::kReportFirmwareAlt, ok);
      if (ok) {
        fw = wire::u32le(alt, p::kReport7Firmware);
        buffer = std::move(alt);
        firmwareAt = p::kReport7Firmware;
      }
    }
  }
  m_firmwareId = fw;

  bool stringOk = false;
  const auto platformString = hid.get_index_string(p::kStringPlatform, stringOk);
  if (stringOk) {
    platformRefused = isRefusedPlatform(wire::u16le(platformString, 0));
  } else if (isTypeSFamily(fw)) {
    // Only a type S controller has the serial flash the unlock opens.
    std::array<std::uint8_t, 8> fromFlash{};
    const std::uint16_t id = GetPlatformIDFromFlash(fromFlash) ? wire::u16le(fromFlash, 0) : 0;
    platformRefused = isRefusedPlatform(id) || id == 0xFFFF;
  }

  if (isTypeSFamily(fw) || platformRefused) {
    m_hardwareId = wire::u32le(buffer, p::kIdHardware);
    m_serialNo = wire::u32le(buffer, p::kIdSerial);
    m_NTouchPerReport = wire::u8(buffer, p::kIdTouchPerReport);
    m_NBytesTouch = wire::u8(buffer, p::kIdBytesTouch);
    const auto check = static_cast<std::uint16_t>(~wire::u16le(buffer, p::kIdRevisionCheck));
    if (check == revisionOf(fw)) {
      m_revisionId = wire::u16le(buffer, p::kIdRevisionId);
      m_build_no = wire::u16le(buffer, p::kIdBuildNo);
    } else {
      m_revisionId = 0;
      m_build_no = 0;
    }
    if (platformRefused) m_firmwareId = p::kRefusedFirmwareId;
    return;
  }

  // Read again from the report it came from: report 7 leaves bytes 1-4 empty,
  // and taking those would lose the identifier just found.
  fw = wire::u32le(buffer, firmwareAt);
  m_firmwareId = fw;
  m_hardwareId = wire::u32le(buffer, p::kIdHardware);
  m_serialNo = wire::u32le(buffer, p::kIdSerial);
  m_NTouchPerReport = wire::u8(buffer, p::kIdTouchPerReport);
  m_NBytesTouch = wire::u8(buffer, p::kIdBytesTouch);
  if (algorithmVersionOf(fw) < 0x23) {
    if (revisionOf(fw) > kSvnFieldFrom) m_SVNRevision = wire::u16le(buffer, p::kIdSvnOld);
    const auto again = hid.hid_get_feature(p::kReportIdent44, ok);
    if (ok) m_nTouchesMax = wire::u8(again, 1);
  } else {
    m_nTouchesMax = 10;
    if (revisionOf(fw) > kSvnFieldFrom) m_SVNRevision = wire::u16le(buffer, p::kIdSvnNew);
  }
}

void LumivaneDevice::readDeviceID() {
  auto& clock = platform::clock();
  const auto started = clock.nowMs();
  readFeatureReport();
  if (m_firmwareId == 0) {
    if (clock.nowMs() - started > kSleepingMs) {
      showOperatorMessage(
          "The lumivane device could be sleeping. Click OK and wake it up in touching the touch "
          "panel. Thank you.",
          "Lumivane GUI Message", NoticeIcon::Information);
    }
    readFeatureReport();
  }
  const std::uint32_t fw = m_firmwareId;
  if (fw == p::kRefusedFirmwareId) return;
  const std::string letter = typeLetterOf(fw);
  m_ControllerType.set(letter);
  m_Flash.ControllerType(letter);
  m_SVNRevision = static_cast<std::uint16_t>(revisionOf(fw));
  m_AlgorithmVersion = algorithmVersionOf(fw);
  const std::uint8_t protocolVersion = protocolVersionOf(fw);
  m_ProtocolVersion = protocolVersion;
  m_ImagePolling = protocolVersion == 2;
}

bool LumivaneDevice::GetPlatformIDFromFlash(std::span<std::uint8_t, 8> buffer) {
  if (!m_HidTouch) return false;
  UsbHid::usbHidCommunication& hid = *m_HidTouch;
  if (m_Flash.UnlockFlash(hid) != flash::code::kDone) return false;
  const bool read = m_Flash.EP0_SF_PageRead(hid, p::kPlatformFlashFirst, p::kPlatformFlashLast, buffer);
  // The flash is locked again whatever the read gave: an unlocked flash must
  // never be left behind.
  const bool locked = m_Flash.LockFlash(hid) == flash::code::kDone;
  return read && locked;
}

std::int32_t LumivaneDevice::Vnd_Check_HashCode() {
  if (m_firmwareId == 0) {
    // The boot loader's identity counts only while a controller is attached:
    // a given-up controller leaves the same vendor and product id behind.
    if (touchAttached() && m_Parameters.getMyUsbVid() == p::kRecoveryVid &&
        m_Parameters.getMyUsbPid() == p::kRecoveryPid) {
      m_firmwareId = p::kRecoveryFirmwareId;
      m_isISPMode = true;
    } else {
      return 0;
    }
  }
  const std::string refused = m_RefusedFirmwareText.get();
  if (!refused.empty()) {
    std::string text = fwIdString();
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (text.find(refused) != std::string::npos) return 2;
  }
  return 1;
}

void LumivaneDevice::closeDevice() {
  m_Parameters.setMyUsbVid(p::kRecoveryVid);
  m_Parameters.setMyUsbPid(p::kRecoveryPid);
  try {
    if (m_HidCustom) {
      m_HidCustom->AbordThread();
      m_HidCustom->detachUsbDevice();
    }
  } catch (const std::exception&) {
  }
  try {
    closeRandomAccessParameters();
  } catch (const std::exception&) {
  }
  try {
    if (m_HidTouch) {
      m_HidTouch->AbordThread();
      m_HidTouch->detachUsbDevice();
    }
  } catch (const std::exception&) {
  }
  // A given-up controller leaves no identity that the controller check could
  // still accept.
  m_firmwareId = 0;
  m_isISPMode = false;
}

void LumivaneDevice::openRandomAccessParameters() {
  if (!m_HidParams) m_HidParams = std::make_unique<UsbHid::usbHidCommunication>(0, 2, 8, 65, 2);
}

void LumivaneDevice::closeRandomAccessParameters() {
  if (!m_HidParams) return;
  m_HidParams->AbordThread();
  m_HidParams->detachUsbDevice();
}

}  // namespace lv_device
