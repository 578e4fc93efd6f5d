#pragma once
// The rules of one detail row as the editor's grid applies them: what an edited value
// becomes when the edit ends, which values are refused while typing, which rows choose
// a file and with which dialog, and the form a chosen file is stored in. A row's kind
// is told by its Min and Max texts alone, so these rules need nothing but the row.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace LumivaneGUI {

inline constexpr std::string_view kValueMustNotBeEmpty = "Value must not be empty";
// A field of a ';'-joined parameter string cannot hold the separator itself: the
// field would split in two and every later field would shift.
inline constexpr std::string_view kValueMustNotHoldSeparator = "Value must not contain ';'";

inline constexpr std::string_view kTrue = "True";
inline constexpr std::string_view kFalse = "False";

enum class RowKind { Switch, Hexadecimal, Real, Integer, FileOrText };

// Tested in this order: Min "False" or Max "True"; Max "FFFFFFFF"; ".00" in Min or
// Max; a Max that is neither a file marker nor "-"; anything else.
RowKind rowKindOf(std::string_view min, std::string_view max);

struct EditEnd {
  std::string value;   // the value the row holds from now on
  bool enablesUpdate;  // the edit is pending until UPDATE stores it
};

// What an edited value becomes when its edit ends.
EditEnd endEdit(std::string_view value, std::string_view min, std::string_view max);

// The error text the row shows while `value` is typed into it, or nullopt when it is
// acceptable. `separatedField` marks a text or file row that is one field of the
// parameter string.
std::optional<std::string_view> refusedEdit(std::string_view value, bool separatedField);

// The dialog of a file row, told by its Min text.
struct FileDialogSpec {
  std::string_view title;
  std::string_view filter;  // Windows form: "Text|pattern|Text|pattern"
};
std::optional<FileDialogSpec> fileDialogOf(std::string_view min);

// The text a chosen file is stored as: its bare name when it lies directly in the
// program folder, "\" and its path below the folder in the Windows form when it lies
// deeper inside, its full name otherwise. "Inside" is decided on whole path
// components, never on a text prefix, so /station2/x.bin is not inside /station.
std::string storedFileName(const std::filesystem::path& chosen,
                           const std::filesystem::path& programFolder);

// Numbers as the grid shows them, in the C locale.
std::string twoDecimals(double value);

}  // namespace LumivaneGUI
