#include "ui/core/detail_row_rules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine_core/text_functions.h"

namespace LumivaneGUI {
namespace {

namespace fs = std::filesystem;

// `lower` must already be in lower case, because only `text` is folded. The four-iterator
// std::equal compares lengths too, so "tru" does not match "true".
bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
  return std::equal(text.begin(), text.end(), lower.begin(), lower.end(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

// A text of digits only, read as a decimal number; a number too long for 64 bits
// reads as the largest one, which every row's Max then limits.
std::int64_t digitsValue(std::string_view digits) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) return std::numeric_limits<std::int64_t>::max();
  if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
  return value;
}

// Bounds are read more loosely than values: a minus sign is accepted, text after the digits is
// ignored, and a bound that does not start with a number reads as 0.
std::int64_t boundValue(std::string_view text) {
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

double realValue(std::string_view text) {
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // A partly read text counts as 0. The fixed format stops at an exponent, so "1e3" gives 0 as
  // well.
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::string switchText(std::string_view value) {
  if (equalsIgnoringCase(value, "true") || equalsIgnoringCase(value, "t") || value == "1") {
    return std::string(kTrue);
  }
  return std::string(kFalse);
}

}  // namespace

RowKind rowKindOf(std::string_view min, std::string_view max) {
  if (min == kFalse || max == kTrue) return RowKind::Switch;
  if (max == "FFFFFFFF") return RowKind::Hexadecimal;
  // Must come before the Integer test, which a Max of "10.00" would also pass.
  if (min.find(".00") != std::string_view::npos || max.find(".00") != std::string_view::npos) {
    return RowKind::Real;
  }
  if (max != "xmls" && max != "-") return RowKind::Integer;
  return RowKind::FileOrText;
}

EditEnd endEdit(std::string_view value, std::string_view min, std::string_view max) {
  switch (rowKindOf(min, max)) {
    case RowKind::Switch:
      return {switchText(value), true};
    case RowKind::Hexadecimal: {
      const std::uint32_t v = testprogram::HexStr0x2Int(value);
      const std::uint32_t lo = testprogram::HexStr0x2Int(min);
      const std::uint32_t hi = testprogram::HexStr0x2Int(max);
      // std::clamp needs its lower bound not above its upper one; std::max(lo, hi) ensures that
      // even for reversed bounds, where Min then wins. The Real and Integer cases do the same.
      return {testprogram::UpperHex(std::clamp(v, lo, std::max(lo, hi)), 8), true};
    }
    case RowKind::Real: {
      const double v = testprogram::IsDouble(value) ? realValue(value) : 0.0;
      const double lo = realValue(min);
      const double hi = realValue(max);
      return {twoDecimals(std::clamp(v, lo, std::max(lo, hi))), true};
    }
    case RowKind::Integer: {
      // With Min "10" and Max "100", "250" ends as "100", and a text IsDigital rejects counts as 0
      // and ends as "10".
      const std::int64_t v = testprogram::IsDigital(value) ? digitsValue(value) : 0;
      const std::int64_t lo = boundValue(min);
      const std::int64_t hi = boundValue(max);
      return {std::to_string(std::clamp(v, lo, std::max(lo, hi))), true};
    }
    case RowKind::FileOrText:
      break;
  }
  // Typing into any file or text row leaves an edit pending, the Execute and Obx
  // file rows included: otherwise the typed name would go unnoticed until another
  // row's UPDATE stored it.
  return {std::string(value), true};
}

std::optional<std::string_view> refusedEdit(std::string_view value, bool separatedField) {
  if (value.empty()) return kValueMustNotBeEmpty;
  if (separatedField && value.find(';') != std::string_view::npos) {
    return kValueMustNotHoldSeparator;
  }
  return std::nullopt;
}

std::optional<FileDialogSpec> fileDialogOf(std::string_view min) {
  static constexpr std::array<std::pair<std::string_view, FileDialogSpec>, 5> kDialogs{{
      {"xml", {"Load Configuration file", "XMLS files (*.xmls)|*.xmls|XML files (*.xml)|*.xml"}},
      {"bin", {"Load Firmware file", "BIN files (*.bin)|*.bin"}},
      {"txt", {"Load PanelShift input file", "TXT files (*.txt)|*.txt"}},
      {"exe", {"Load Execute file", "EXE files (*.exe)|*.exe"}},
      {"obx", {"Load Obx file", "OBX files (*.obx)|*.obx"}},
  }};
  for (const auto& [marker, spec] : kDialogs)
    if (marker == min) return spec;
  return std::nullopt;
}

// With the folder /station/, /station/fw/x.bin is stored as "\fw\x.bin" and /station/x.bin as
// "x.bin". Paths are compared by their text after normalising, so the file need not exist.
std::string storedFileName(const fs::path& chosen, const fs::path& programFolder) {
  std::error_code ec;
  const fs::path file = fs::absolute(chosen, ec).lexically_normal();
  if (ec) return chosen.string();
  fs::path folder = fs::absolute(programFolder, ec).lexically_normal();
  if (ec) return chosen.string();
  // A trailing separator leaves an empty last component, which would match no component of the
  // file's parent.
  if (folder.filename().empty()) folder = folder.parent_path();

  const fs::path parent = file.parent_path();
  auto inParent = parent.begin();
  for (const auto& component : folder) {
    if (inParent == parent.end() || *inParent != component) return chosen.string();
    ++inParent;
  }
  if (inParent == parent.end()) return file.filename().string();
  std::string below;
  for (; inParent != parent.end(); ++inParent) below += '\\' + inParent->string();
  return below + '\\' + file.filename().string();
}

std::string twoDecimals(double value) {
  std::array<char, 64> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::fixed, 2);
  // A number too long for the buffer is shown as "0.00".
  if (ec != std::errc()) return "0.00";
  std::string text(buffer.data(), end);
  // A small negative such as -0.001 rounds to "-0.00"; the sign is dropped.
  return text == "-0.00" ? "0.00" : text;
}

}  // namespace LumivaneGUI
