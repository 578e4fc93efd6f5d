/*
 * Splits the whole parameter text again on each call and picks one field by index, so nothing is
 * kept between calls and bad input ends in a default, not an error.
 */
#include "engine/core/test_item_params.h"

#include <charconv>

namespace testprogram::testitem {
namespace {

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<std::string> SplitParamFields(std::string_view text) {
  std::vector<std::string> fields;
  if (text.empty()) return fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(';', start);
    // "19;0" gives "19" and "0"; "5;" gives "5" and an empty field, since the text after the last
    // separator counts too.
    fields.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return fields;
}

std::int32_t ParamInt(std::string_view text, std::size_t index, std::int32_t fallback) {
  const std::vector<std::string> fields = SplitParamFields(text);
  if (index >= fields.size()) return fallback;
  std::string_view field = trimBlanks(fields[index]);
  // std::from_chars does not accept a leading plus sign.
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return fallback;
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  // "12ab" stops before the end and "3000000000" exceeds 32 bits, so both give the fallback.
  if (ec != std::errc() || end != field.data() + field.size()) return fallback;
  return value;
}

// Blanks are kept here, unlike in ParamInt.
std::string ParamText(std::string_view text, std::size_t index) {
  const std::vector<std::string> fields = SplitParamFields(text);
  return index < fields.size() ? fields[index] : std::string();
}

}  // namespace testprogram::testitem
