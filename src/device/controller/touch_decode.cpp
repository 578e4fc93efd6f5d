#include "device/controller/touch_decode.h"

#include <algorithm>

#include "device/controller/controller_protocol.h"
#include "device/hid/wire_bytes.h"

namespace lv_device {

namespace wire = UsbHid::wire;

namespace {

constexpr float kFullScale = 32767.0F;

bool isTU(std::string_view t) { return t == "T" || t == "U"; }

// Leaves nTotal alone, since decodeGeneric may add to it. Raw coordinates survive unless clearRaw
// is set.
void clearSlots(TouchesContainer& c, std::size_t n, bool clearRaw) {
  for (std::size_t i = 0; i < n && i < c.touches.size(); ++i) {
    OneTouch& t = c.touches[i];
    t.ID = 0;
    t.x = 0;
    t.y = 0;
    t.t = 0;
    t.tipsw = false;
    if (clearRaw) {
      t.xu = 0;
      t.yu = 0;
    }
  }
  c.TimeStamp = 0;
}

bool decodeFixed(std::span<const std::uint8_t> r, std::size_t stride, bool withTime, bool tipFromStatus,
                 TouchesContainer& c) {
  const std::size_t countAt = 1 + 10 * stride;
  if (r.size() <= countAt) return false;
  for (std::size_t k = 0; k < 10; ++k) {
    const std::size_t at = 1 + k * stride;
    const auto xu = wire::get16(r, at + 2);
    const auto yu = wire::get16(r, at + 4);
    const auto time = wire::get16(r, at + 6);
    if (!xu || !yu || (withTime && !time)) return false;
    OneTouch& t = c.touches[k];
    t.ID = r[at + 1];
    t.xu = *xu;
    t.yu = *yu;
    t.x = static_cast<float>(t.xu) / kFullScale;
    t.y = static_cast<float>(t.yu) / kFullScale;
    if (withTime) t.t = *time;
    if (tipFromStatus) t.tipsw = (r[at] & 0x10) != 0;
  }
  c.nTotal = r[countAt];
  return true;
}

bool decodeGeneric(std::span<const std::uint8_t> r, const TouchLayout& l, TouchesContainer& c) {
  if (r.empty() || r[0] != protocol::kGenericTouchReportId) return false;
  if (l.nTouchPerReport < 0) return false;
  const auto perReport = static_cast<std::size_t>(l.nTouchPerReport);
  // Every place the report's own geometry points at must lie inside it.
  const std::size_t stampAt = perReport * l.nBytesTouch + 1;
  const std::size_t countAt = 5 * perReport + 3;
  const std::size_t contactsEnd = 1 + 5 * perReport;
  if (stampAt + 2 > r.size() || countAt >= r.size() || contactsEnd > r.size()) return false;

  const auto stamp = wire::get16(r, stampAt);
  if (!stamp) return false;
  c.TimeStamp = *stamp;
  std::uint32_t counted = 0;
  for (std::size_t k = 0; k < perReport; ++k) {
    const std::size_t at = 1 + 5 * k;
    const std::uint8_t status = r[at];
    const std::uint8_t n = static_cast<std::uint8_t>(status >> 3);
    if (n > l.nTouchesMax) return false;
    if (n == 0) continue;
    const auto xu = wire::get16(r, at + 1);
    const auto yu = wire::get16(r, at + 3);
    if (!xu || !yu) return false;
    ++counted;
    OneTouch& t = c.touches[n - 1U];
    t.tipsw = (status & 1U) != 0;
    t.ID = n;
    t.xu = static_cast<std::uint16_t>(*xu & 0x7FFF);
    t.yu = static_cast<std::uint16_t>(*yu & 0x7FFF);
    t.x = static_cast<float>(t.xu) / kFullScale;
    t.y = static_cast<float>(t.yu) / kFullScale;
    t.t = c.TimeStamp;
  }
  const std::uint8_t count = r[countAt];
  if (count == 0) {
    c.nTotal = static_cast<std::uint8_t>(c.nTotal + counted);
  } else {
    c.nTotal = count;
  }
  return true;
}

}  // namespace

TouchForm touchFormFor(std::string_view type, std::uint16_t inputLength) {
  const bool tu = isTU(type);
  if (!tu && type != "S") return TouchForm::Refused;
  if (inputLength == 0) return TouchForm::None;
  if (inputLength == protocol::kTouchReport62) return TouchForm::Fixed62;
  // Length 82 has a fixed form for T and U only; type S falls through to the generic one.
  if (tu && inputLength == protocol::kTouchReport82) return TouchForm::Fixed82;
  return TouchForm::Generic;
}

bool decodeTouchReport(std::span<const std::uint8_t> report, const TouchLayout& l,
                       TouchesContainer& c) {
  const TouchForm form = touchFormFor(l.type, l.inputLength);
  // The fixed decoders write ten slots even when nTouchesMax is smaller.
  const std::size_t needed =
      std::max<std::size_t>(l.nTouchesMax, form == TouchForm::Generic ? 0U : 10U);
  if (c.touches.size() < needed) return false;
  clearSlots(c, l.nTouchesMax, form == TouchForm::Generic && l.type == "S");
  switch (form) {
    case TouchForm::Fixed62: return decodeFixed(report, 6, false, l.type == "S", c);
    case TouchForm::Fixed82: return decodeFixed(report, 8, true, false, c);
    case TouchForm::Generic: return decodeGeneric(report, l, c);
    case TouchForm::None:
    case TouchForm::Refused: return false;
  }
  return false;
}

}  // namespace lv_device
