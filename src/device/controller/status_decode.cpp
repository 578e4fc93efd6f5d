#include "device/controller/status_decode.h"

#include "device/controller/controller_protocol.h"
#include "device/controller/identity_rules.h"
#include "device/controller/lumivane_device.h"
#include "device/hid/wire_bytes.h"

namespace lv_device {

namespace wire = UsbHid::wire;

namespace {
bool bit(std::uint16_t word, int n) { return ((word >> n) & 1U) != 0; }
}  // namespace

bool powerOnPalmRule(std::uint32_t firmwareId, std::int64_t lvsCfg) {
  const std::uint32_t family = familyDigit(firmwareId);
  const std::uint32_t rev = revisionOf(firmwareId);
  if (family == 2 && rev >= 0x199 && lvsCfg == 2) return true;
  // Settings 5 to 7 need the later revision, while setting 3 is accepted from 0x189 on: family 8
  // at revision 0x200 passes with 3 but not with 5.
  if (family == 8 && rev >= 0x33C && (lvsCfg == 5 || lvsCfg == 6 || lvsCfg == 7)) return true;
  if (family == 8 && rev >= 0x189 && lvsCfg == 3) return true;
  return false;
}

std::optional<StatusWords> statusWordsFromFeature(std::span<const std::uint8_t> report) {
  const auto w1 = wire::get16(report, 0);
  const auto w2 = wire::get16(report, 2);
  const auto w3 = wire::get16(report, 4);
  const auto w4 = wire::get16(report, 6);
  if (!w1 || !w2 || !w3 || !w4) return std::nullopt;
  StatusWords w;
  w.w1 = *w1;
  w.w2 = *w2;
  w.w3 = *w3;
  w.w4 = *w4;
  return w;
}

std::optional<StatusWords> statusWordsFromBulk(std::span<const std::uint8_t> reply) {
  if (reply.size() < 12 || reply[1] != protocol::kStatusSelector) return std::nullopt;
  const auto w1 = wire::get16be(reply, 6);
  const auto w2 = wire::get16be(reply, 8);
  const auto imgSource = wire::get16be(reply, 10);
  if (!w1 || !w2 || !imgSource) return std::nullopt;
  StatusWords w;
  w.w1 = *w1;
  w.w2 = *w2;
  w.imgSource = *imgSource;
  w.hasImgSource = true;
  return w;
}

void applyStatusWords(LumivaneDevice& d, const StatusWords& w, bool decodeW4) {
  d.Status_SoftReset = bit(w.w1, 1);
  d.Status_ParameterMode = bit(w.w1, 3);
  d.Status_FlashMode = bit(w.w1, 4);
  d.Status_UpdateFW = bit(w.w1, 5);
  d.Status_UpdatePFlash = bit(w.w1, 6);
  d.Status_UpdateRefImg = bit(w.w1, 7);
  d.Status_RetrievePFlash = bit(w.w1, 8);
  d.Status_RetrieveRefImg = bit(w.w1, 9);
  d.Status_AlgoEnable = bit(w.w1, 12);
  d.Status_CalibrationFull = bit(w.w2, 0);
  d.Status_CalibrationAuto = bit(w.w2, 1);
  d.Status_TouchesDetected = bit(w.w2, 7);
  d.Status_ResetCounter = static_cast<std::uint8_t>(w.w2 >> 8);
  d.Status_PopLocalMin = bit(w.w3, 0);
  d.Status_PopRegion = bit(w.w3, 1);
  d.Status_PopFinish = bit(w.w3, 2);
  d.Status_N_localmin = static_cast<std::int32_t>((w.w3 >> 5) & 0x1F);
  if (decodeW4) {
    d.Status_PowerOnPalmNotReady = (w.w4 & 0xFF) == 0;
    d.Status_SetTestCommandReady = bit(w.w4, 0);
    d.Status_PowerOnPalmFinish = bit(w.w4, 0);
    d.Status_PowerOnPalmProcessing = bit(w.w4, 1);
    d.Status_PowerOnPalmByPass = bit(w.w4, 2);
    // Replaces the five-bit count taken from W3 above: W3 0x00A0 gives 5, then W4 0x0702 makes it
    // 7.
    d.Status_N_localmin = static_cast<std::int32_t>(w.w4 >> 8);
  }
  // Without an image source in the words the device keeps its earlier value.
  if (w.hasImgSource) d.Status_ImgSource = w.imgSource;
}

}  // namespace lv_device
