#pragma once
// The message texts and captions that more than one of the station's windows shows:
// the main window and the program editor read and write the same program files and
// refuse the same default password, so they tell the operator in the same words.

#include <string>
#include <string_view>

namespace LumivaneGUI {

inline constexpr std::string_view kErrorCaption = "Error Message";
inline constexpr std::string_view kMessageCaption = "Lumivane GUI - Message";
inline constexpr std::string_view kStationErrorCaption = "Lumivane GUI - Error";

inline constexpr std::string_view kChangePasswordFirst = "Warning: Change password first !!";
inline constexpr std::string_view kDecodePswFileFail = "Warning: Decode Psw File is Fail !!";
inline constexpr std::string_view kDecodeFileFail = "Warning: Decode File is Fail !!";
inline constexpr std::string_view kEncodeFileFail = "Warning: Encode File is Fail !!";
inline constexpr std::string_view kEncodePswFileFail = "Warning: Encode Psw File is Fail !!";

// The box's text, then the file it is about on a line of its own.
inline std::string aboutFile(std::string_view text, std::string_view file) {
  std::string message(text);
  if (!file.empty()) {
    message += '\n';
    message += file;
  }
  return message;
}

}  // namespace LumivaneGUI
