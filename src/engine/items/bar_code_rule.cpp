#include "engine/items/bar_code_rule.h"

namespace testprogram {

bool IsSafeBarCode(std::string_view barCode, std::string& why) {
  if (barCode.empty()) {
    why = "the bar code is empty";
    return false;
  }
  if (barCode.front() == '.') {
    why = "the bar code begins with a dot";
    return false;
  }
  for (const char c : barCode) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '.' || c == '_' || c == '-';
    if (!allowed) {
      why = "the bar code holds characters other than letters, digits, '.', '_' and '-'";
      return false;
    }
  }
  return true;
}

}  // namespace testprogram
