// Identification of a newly attached controller and the controller check.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>

#include "device/controller/controller_protocol.h"
#include "device/controller/identity_rules.h"
#include "device/controller/lumivane_device.h"
#include "device/controller/operator_notice.h"
#include "device/hid/wire_bytes.h"
#include "platform/clock.h"

namespace lv_device {

namespace p = protocol;
namespace wire = UsbHid::wire;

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
  m_reportSerialNo = 0;
  m_hardwareId = 0;
  m_firmwareId = 0;
  m_IdentificationReportShort = false;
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
    const auto contacts = wire::get8(r, p::kLongContacts);
    const auto serial = wire::get32(r, p::kLongSerial);
    const auto hardware = wire::get32(r, p::kLongHardware);
    const auto firmware = wire::get32(r, p::kLongFirmware);
    if (!contacts || !serial || !hardware || !firmware) return;
    m_nTouchesMax = *contacts;
    m_NTouchPerReport = *contacts;
    m_reportSerialNo = *serial;
    m_hardwareId = *hardware;
    m_firmwareId = *firmware;
    return;
  }
  // The short layouts reach byte 20; a shorter report cannot carry them.
  if (featureLength < p::kMinIdentFeatureLength) {
    m_IdentificationReportShort = true;
    return;
  }

  std::vector<std::uint8_t> buffer = hid.hid_get_feature(p::kReportFirmware, ok);
  const auto first = wire::get32(buffer, p::kIdFirmware);
  // A report without the identifier, or with an empty one, sends the station
  // to report 7; the fields read below then come from whichever report held it.
  std::uint32_t fw = first ? *first : 0;
  // Where the identifier lies in the report the later steps read.
  std::size_t firmwareAt = p::kIdFirmware;
  if (fw == 0) {
    std::vector<std::uint8_t> request(featureLength, 0);
    request[0] = p::kReportFirmware;
    if (hid.hid_set_feature(request)) {
      auto alt = hid.hid_get_feature(p::kReportFirmwareAlt, ok);
      const auto fromReport7 = ok ? wire::get32(alt, p::kReport7Firmware) : std::nullopt;
      if (fromReport7) {
        fw = *fromReport7;
        buffer = std::move(alt);
        firmwareAt = p::kReport7Firmware;
      }
    }
  }
  m_firmwareId = fw;

  bool stringOk = false;
  const auto platformString = hid.get_index_string(p::kStringPlatform, stringOk);
  // A string too short for the identifier counts as one that could not be read.
  const auto fromString = stringOk ? wire::get16(platformString, 0) : std::nullopt;
  if (fromString) {
    platformRefused = isRefusedPlatform(*fromString);
  } else if (isTypeSFamily(fw)) {
    // Only a type S controller has the serial flash the unlock opens.
    std::array<std::uint8_t, 8> fromFlash{};
    const auto id = GetPlatformIDFromFlash(fromFlash) ? wire::get16(fromFlash, 0) : std::nullopt;
    platformRefused = id && (isRefusedPlatform(*id) || *id == 0xFFFF);
  }

  const auto hardware = wire::get32(buffer, p::kIdHardware);
  const auto serial = wire::get32(buffer, p::kIdSerial);
  const auto touchPerReport = wire::get8(buffer, p::kIdTouchPerReport);
  const auto bytesTouch = wire::get8(buffer, p::kIdBytesTouch);
  // A report too short for the identity's fields leaves the controller unknown
  // (or refused, when its platform is).
  if (!hardware || !serial || !touchPerReport || !bytesTouch) {
    m_firmwareId = platformRefused ? p::kRefusedFirmwareId : 0;
    return;
  }
  if (isTypeSFamily(fw) || platformRefused) {
    m_hardwareId = *hardware;
    m_reportSerialNo = *serial;
    m_NTouchPerReport = *touchPerReport;
    m_NBytesTouch = *bytesTouch;
    const auto check = wire::get16(buffer, p::kIdRevisionCheck);
    const auto revision = wire::get16(buffer, p::kIdRevisionId);
    const auto build = wire::get16(buffer, p::kIdBuildNo);
    if (check && revision && build && static_cast<std::uint16_t>(~*check) == revisionOf(fw)) {
      m_revisionId = *revision;
      m_build_no = *build;
    } else {
      m_revisionId = 0;
      m_build_no = 0;
    }
    if (platformRefused) m_firmwareId = p::kRefusedFirmwareId;
    return;
  }

  // Read again from the report it came from: report 7 leaves bytes 1-4 empty,
  // and taking those would lose the identifier just found.
  const auto again = wire::get32(buffer, firmwareAt);
  const auto svn =
      wire::get16(buffer, algorithmVersionOf(fw) < 0x23 ? p::kIdSvnOld : p::kIdSvnNew);
  const bool svnField = revisionOf(fw) > kSvnFieldFrom;
  if (!again || (svnField && !svn)) {
    m_firmwareId = 0;
    return;
  }
  fw = *again;
  m_firmwareId = fw;
  m_hardwareId = *hardware;
  m_reportSerialNo = *serial;
  m_NTouchPerReport = *touchPerReport;
  m_NBytesTouch = *bytesTouch;
  if (svnField) m_SVNRevision = *svn;
  if (algorithmVersionOf(fw) < 0x23) {
    const auto ident = hid.hid_get_feature(p::kReportIdent44, ok);
    const auto contacts = ok ? wire::get8(ident, 1) : std::nullopt;
    if (contacts) m_nTouchesMax = *contacts;
  } else {
    m_nTouchesMax = 10;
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
  // The connection's identification names the controller; the connection may
  // then take the random-access serial in its place.
  m_serialNo = m_reportSerialNo.load();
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
  // Both texts upper-cased: the setting's hexadecimal digits and type letter
  // are the firmware's whatever case they were typed in.
  const auto upper = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
  };
  const std::string refused = upper(m_RefusedFirmwareText.get());
  if (!refused.empty() && upper(fwIdString()).find(refused) != std::string::npos) return 2;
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
