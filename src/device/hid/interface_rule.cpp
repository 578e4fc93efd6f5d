/*
 * Plain substring tests decide which interface is taken; the search passes each hardware id
 * through toLower first, because the marks and the match text use lower-case letters.
 */
#include "device/hid/interface_rule.h"

#include <cctype>
#include <cstdio>

#include "device/hid/hid_protocol.h"

namespace UsbHid {

namespace proto = protocol;

bool interfaceRuleAccepts(int rule, std::string_view id) {
  const auto has = [&](const char* mark) { return id.find(mark) != std::string_view::npos; };
  if (rule == proto::kTouchInterface) {
    // The collection marks are tested before the interface marks: an id holding both mi_00 and
    // col01 is refused, though mi_00 alone would be accepted.
    if (has(proto::kMarkCollection1)) return false;
    if (has(proto::kMarkCollection2)) return has(proto::kMarkRevision1530);
    if (has(proto::kMarkInterface0)) return true;
    return !has(proto::kMarkInterface1);
  }
  if (rule == proto::kVendorInterface) return has(proto::kMarkInterface1);
  return false;
}

std::string hardwareIdMatchText(std::uint16_t vendorId, std::uint16_t productId) {
  char text[32];
  if (productId == 0) {
    std::snprintf(text, sizeof text, "vid_%04x&pid_", vendorId);
  } else {
    std::snprintf(text, sizeof text, "vid_%04x&pid_%04x", vendorId, productId);
  }
  return text;
}

std::string toLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace UsbHid
