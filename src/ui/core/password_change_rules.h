#pragma once
// What the Change Password dialog accepts: the old password as its caller knows it and
// two equal new passwords of eight characters. The dialog shows the messages and moves
// the focus; the decision is made here so that it can be checked without a window.

#include <cstddef>
#include <string>
#include <string_view>

namespace LumivaneGUI {

enum class PasswordChangeOutcome {
  Accepted,            // the new password is taken; the dialog closes with OK
  OldPasswordWrong,    // empty the old box and focus it
  EntryPasswordWrong,  // empty both new boxes and focus the first
};

class PasswordChangeRules {
 public:
  static constexpr std::size_t kPasswordLength = 8;
  static constexpr std::string_view kFailCaption = "FAIL";
  static constexpr std::string_view kOldPasswordWrong = "Old password is wrong !!";
  static constexpr std::string_view kEntryPasswordWrong = "Entry password is wrong !!";

  void setOldPassword(std::string oldPassword) { oldPassword_ = std::move(oldPassword); }

  // The Ok button: blanks at both ends of each box text are ignored.
  PasswordChangeOutcome ok(std::string_view oldText, std::string_view newText,
                           std::string_view confirmText);
  // The Cancel button.
  void cancel() { enteredPassword_.clear(); }

  // The new password after Accepted, empty otherwise.
  const std::string& enteredPassword() const { return enteredPassword_; }

  // The station stores a password as eight single bytes and shows each byte as one
  // character, so a new password must be eight printable 7-bit characters: anything
  // else could not be typed back the same way on another station.
  static bool isStorablePassword(std::string_view text);
  static std::string_view trimBlanks(std::string_view text);

 private:
  std::string oldPassword_;
  std::string enteredPassword_;
};

}  // namespace LumivaneGUI
