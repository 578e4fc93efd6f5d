#pragma once
// The detail rows of one item, as the editor's grid shows them: filled from the item
// they stay bound to, edited row by row, and stored back into that same item only.
// A row that was not edited stores what it was shown from, so a value that is shown
// limited to its range is never rewritten by an UPDATE of another row.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/detail_row_rules.h"
#include "ui/core/item_detail_table.h"

namespace testprogram::testitem {
class TestItem;
}

namespace LumivaneGUI {

struct DetailRow {
  std::string label;
  std::string value;  // as shown, or as edited
  std::string min;
  std::string max;
  bool edited = false;
  // Where the value lives in the item; none for the console and log switches.
  const RowSpec* spec = nullptr;
  // The text the value was shown from (a field or characters of the parameter
  // string); none when that part of the string was missing.
  std::optional<std::string> heldText;
};

class ItemDetailSheet {
 public:
  using ItemPtr = std::shared_ptr<testprogram::testitem::TestItem>;

  static constexpr std::string_view kEnableConsole = "Enable Console";
  static constexpr std::string_view kEnableLog = "Enable Log";

  // Shows `item`: an empty parameter string first gets the code's default string, and
  // the code's other writes are made (the identity check's string padded to 32
  // characters, the limits some short checks and the inverse edge corner fix).
  explicit ItemDetailSheet(ItemPtr item);

  const ItemPtr& item() const { return item_; }
  std::int32_t code() const { return code_; }
  // "<kind name> / <sub-type name>".
  const std::string& title() const { return title_; }
  const std::vector<DetailRow>& rows() const { return rows_; }

  // The error text the row shows while `text` is typed, or nullopt.
  std::optional<std::string_view> refusedEdit(std::size_t row, std::string_view text) const;
  // The edit of a row has ended: the row holds the normalised value. True when the
  // edit is pending for UPDATE.
  bool endEdit(std::size_t row, std::string_view text);

  // The dialog of a file row; nullopt for any other row.
  std::optional<FileDialogSpec> fileDialog(std::size_t row) const;
  // A file chosen for a file row, stored in the form the items resolve against the
  // program folder. nullopt when taken; the error text when refused.
  std::optional<std::string_view> chooseFile(std::size_t row,
                                             const std::filesystem::path& chosen,
                                             const std::filesystem::path& programFolder);

  // UPDATE: the rows into the item they were filled from, then the code's fixed
  // values and display name.
  void store() const;

 private:
  bool separatedField(std::size_t row) const;

  ItemPtr item_;
  std::int32_t code_ = 0;
  CodeSpec spec_{};
  std::string title_;
  std::vector<DetailRow> rows_;
};

}  // namespace LumivaneGUI
