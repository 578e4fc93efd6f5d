/*
 * Turns a 32-bit firmware identifier into a type letter, a protocol version and display text, with
 * no state kept between calls.
 */
#include "device/controller/identity_rules.h"

namespace lv_device {

namespace {
char hexDigit(std::uint32_t v) { return "0123456789ABCDEF"[v & 0xF]; }
}  // namespace

std::string typeLetterOf(std::uint32_t firmwareId) {
  // Tested before the family digit: 0xFFFF1000 is "R" although its fifth digit is 1.
  if ((firmwareId >> 16) == 0xFFFF) return "R";
  switch (familyDigit(firmwareId)) {
    case 1: return "T";
    case 2:
    case 8: return "S";
    case 3: return "U";
    default: return "X";
  }
}

std::uint8_t protocolVersionOf(std::uint32_t firmwareId) {
  const std::uint8_t algo = algorithmVersionOf(firmwareId);
  return (algo == 0x25 || algo == 0x23) ? 2 : 1;
}

std::string firmwareIdText(std::uint32_t firmwareId, bool ispMode) {
  if (firmwareId == 0) return {};
  std::string text;
  switch (familyDigit(firmwareId)) {
    case 1: text = "T"; break;
    case 2:
    case 8: text = "S"; break;
    case 3: text = "U"; break;
    default: text = "X"; break;
  }
  if (ispMode) text = "I";
  // hexDigit keeps the low four bits of each shift. With 0x25011003 the digits are 2, 5, 0 and 1,
  // and the text is "T2.5.01 (r3)".
  text += hexDigit(firmwareId >> 28);
  text += '.';
  text += hexDigit(firmwareId >> 24);
  text += '.';
  text += hexDigit(firmwareId >> 20);
  text += hexDigit(firmwareId >> 16);
  text += " (r" + std::to_string(revisionOf(firmwareId)) + ")";
  return text;
}

}  // namespace lv_device
