/*
 * Decides whether a password change is accepted, comparing the three box texts after trimming
 * their ends. ok() checks the old password first, then the new pair, and keeps the new one only
 * when both pass.
 */
#include "ui/core/password_change_rules.h"

#include <algorithm>

namespace LumivaneGUI {

std::string_view PasswordChangeRules::trimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(kBlanks);
  // A text of blanks only becomes empty.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

bool PasswordChangeRules::isStorablePassword(std::string_view text) {
  // Blanks inside count: "ab cd ef" has eight characters and passes.
  return text.size() == kPasswordLength && std::all_of(text.begin(), text.end(), [](char c) {
           const auto b = static_cast<unsigned char>(c);
           return b >= 0x20 && b <= 0x7E;
         });
}

PasswordChangeOutcome PasswordChangeRules::ok(std::string_view oldText, std::string_view newText,
                                              std::string_view confirmText) {
  const std::string_view oldTrimmed = trimBlanks(oldText);
  const std::string_view newTrimmed = trimBlanks(newText);
  const std::string_view confirmTrimmed = trimBlanks(confirmText);

  // The length test also refuses an empty entry while no old password has been set.
  if (oldTrimmed.size() != kPasswordLength || oldTrimmed != oldPassword_) {
    return PasswordChangeOutcome::OldPasswordWrong;
  }
  if (!isStorablePassword(newTrimmed) || newTrimmed != confirmTrimmed) {
    return PasswordChangeOutcome::EntryPasswordWrong;
  }
  enteredPassword_ = std::string(confirmTrimmed);
  return PasswordChangeOutcome::Accepted;
}

}  // namespace LumivaneGUI
