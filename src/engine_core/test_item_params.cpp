#include "engine_core/test_item_params.h"

#include "platform/number_text.h"

namespace testprogram::testitem {

std::vector<std::string> SplitParamFields(std::string_view text) {
  std::vector<std::string> fields;
  if (text.empty()) return fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(';', start);
    fields.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return fields;
}

std::int32_t ParamInt(std::string_view text, std::size_t index, std::int32_t fallback) {
  const std::vector<std::string> fields = SplitParamFields(text);
  if (index >= fields.size()) return fallback;
  std::string_view field = platform::trimBlanks(fields[index]);
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  return platform::parseNumber<std::int32_t>(field).value_or(fallback);
}

std::string ParamText(std::string_view text, std::size_t index) {
  const std::vector<std::string> fields = SplitParamFields(text);
  return index < fields.size() ? fields[index] : std::string();
}

}  // namespace testprogram::testitem
