#include "engine/parameter_files/value_text.h"

#include <cstdio>

#include "device/controller/random_access_parameter.h"
#include "engine_core/text_functions.h"
#include "platform/number_text.h"

namespace testprogram {

std::optional<std::string> formatValueText(std::int32_t uiType, std::int32_t nbBytes,
                                           std::int32_t value) {
  int minDigits = 0;
  switch (uiType) {
    case 0:
    case 1:
      if (nbBytes == 2) {
        minDigits = 4;
      } else if (nbBytes == 4) {
        minDigits = 8;
      } else {
        // A byte count of 3 gives 6 digits; zero or a negative count gives at least one digit.
        minDigits = nbBytes > 0 ? 2 * nbBytes : 1;
      }
      break;
    case 2:
    case 3:
    case 5:
      minDigits = 4;
      break;
    default:
      return std::nullopt;
  }
  // Keeps the text within the buffer: "0x", 64 digits and the terminating zero take 67 of its 80
  // characters.
  if (minDigits > 64) minDigits = 64;
  char buffer[80];
  // snprintf with %x is locale-independent for integers.
  std::snprintf(buffer, sizeof buffer, "0x%0*x", minDigits, static_cast<unsigned>(
                                                                static_cast<std::uint32_t>(value)));
  // The width is a minimum and cuts nothing: 255 in 2 bytes gives "0x00ff", but -1 in 2 bytes
  // gives "0xffffffff".
  return std::string(buffer);
}

std::int32_t leadingDecimal(std::string_view text) {
  if (text.empty() || !platform::isDecimalDigit(text.front())) return 0;
  // Digits that do not fit count as the largest value.
  const std::optional<std::uint32_t> value = platform::parseLeadingNumber<std::uint32_t>(text);
  return value && *value <= INT32_MAX ? static_cast<std::int32_t>(*value) : INT32_MAX;
}

std::optional<std::int32_t> readDataHex(std::string_view text) {
  std::string_view digits = text;
  if (text.find_first_of("xX") != std::string_view::npos) {
    digits = text.size() >= 2 ? text.substr(2) : std::string_view{};
  }
  if (digits.empty()) return 0;
  const std::optional<std::uint32_t> value = parseHex(digits);
  if (!value) return std::nullopt;
  // The upper half of the range turns negative: "0xffffffff" reads as -1.
  return static_cast<std::int32_t>(*value);
}

bool isParameterNumber(std::string_view uiType) {
  return uiType == "0" || uiType == "1" || uiType == "2" || uiType == "3" || uiType == "5";
}

bool isIdentificationNumber(std::uint16_t uiType) {
  return uiType == lv_device::ui_type::kHexBytes || uiType == lv_device::ui_type::kDecimal ||
         uiType == lv_device::ui_type::kOnOff;
}

bool isIdentificationNumber(std::string_view uiType) {
  return uiType.size() == 1 && uiType[0] >= '0' && uiType[0] <= '9' &&
         isIdentificationNumber(static_cast<std::uint16_t>(uiType[0] - '0'));
}

std::optional<std::uint32_t> hexAfterPrefix(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  return parseHex(text.substr(2));
}

}  // namespace testprogram
