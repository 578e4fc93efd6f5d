#include "engine/items/bar_code_rule.h"

namespace testprogram {

platform::Result<void> IsSafeBarCode(std::string_view barCode) {
  using Answer = platform::Result<void>;
  if (barCode.empty()) return Answer::failure("the bar code is empty");
  if (barCode.front() == '.') return Answer::failure("the bar code begins with a dot");
  for (const char c : barCode) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '.' || c == '_' || c == '-';
    if (!allowed)
      return Answer::failure("the bar code holds characters other than letters, digits, '.', '_' and '-'");
  }
  return Answer::success();
}

}  // namespace testprogram
