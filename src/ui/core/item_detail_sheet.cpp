#include "ui/core/item_detail_sheet.h"

#include <algorithm>
#include <array>

#include "engine_core/test_item.h"
#include "engine_core/test_item_params.h"
#include "engine_core/text_functions.h"
#include "engine/program/program_file.h"
#include "ui/core/item_catalogue.h"

namespace LumivaneGUI {
namespace {

using testprogram::testitem::ParamInt;
using testprogram::testitem::SplitParamFields;
using testprogram::testitem::TestItem;

// An identity string is four parts of eight characters, starting at 0, 8, 16 and 24; store sizes
// its array from these two constants.
constexpr std::size_t kIdentityStringLength = 32;
constexpr std::size_t kIdentityPartLength = 8;

std::string switchText(bool on) { return std::string(on ? kTrue : kFalse); }

// NaN fails both comparisons and comes back unchanged.
double shownInRange(double value, const ShownRange& range) {
  if (value < static_cast<double>(range.low)) return static_cast<double>(range.belowShows);
  if (value > static_cast<double>(range.high)) return static_cast<double>(range.aboveShows);
  return value;
}

std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

double limitOf(const RowSpec& spec, const TestItem& item) {
  return spec.source == RowSource::LowLimit ? item.getLowLimit() : item.getHighLimit();
}

bool isLimit(const RowSpec& spec) {
  return spec.source == RowSource::LowLimit || spec.source == RowSource::HighLimit;
}

// The number a row shows before its range applies: a limit as it is held, or the
// field read as a whole decimal number.
double heldNumber(const RowSpec& spec, const TestItem& item) {
  if (isLimit(spec)) return limitOf(spec, item);
  return ParamInt(item.getStrValue(), static_cast<std::size_t>(spec.index), spec.fallback);
}

std::optional<std::string> heldTextOf(const RowSpec& spec, const TestItem& item) {
  const std::string& text = item.getStrValue();
  switch (spec.source) {
    case RowSource::Field: {
      const auto fields = SplitParamFields(text);
      const auto index = static_cast<std::size_t>(spec.index);
      // A missing field gives nullopt while an empty one gives "". The difference matters in
      // storedText: a missing field is stored as the value shown, an empty one stays empty.
      if (index >= fields.size()) return std::nullopt;
      return fields[index];
    }
    case RowSource::WholeString:
      return text;
    case RowSource::Characters: {
      const auto start = static_cast<std::size_t>(spec.index);
      // substr throws when the start lies past the end, so a short string gives an empty part
      // instead.
      if (start >= text.size()) return std::string();
      return text.substr(start, kIdentityPartLength);
    }
    case RowSource::LowLimit:
    case RowSource::HighLimit:
      break;
  }
  return std::nullopt;
}

// A switch or a whole number shows what the kind reads from the same row.
std::string shownValue(const RowSpec& spec, const TestItem& item,
                       const std::optional<std::string>& held) {
  const double number = heldNumber(spec, item);
  switch (spec.display) {
    case RowDisplay::Switch:
    case RowDisplay::SwitchExactlyOne:
      return switchText(testprogram::RowNumber(spec, number) != 0);
    case RowDisplay::ExactValue:
      // A value no option can be is refused by the run: the row shows it as held.
      if (!testprogram::WithinInt32(number)) return testprogram::formatLimit(number);
      return std::to_string(testprogram::RowNumber(spec, number));
    case RowDisplay::ZeroOne:
    case RowDisplay::Integer:
    case RowDisplay::RoundedUp:
      return std::to_string(testprogram::RowNumber(spec, number));
    case RowDisplay::Number:
      return testprogram::formatLimit(shownInRange(number, spec.range));
    case RowDisplay::TwoDecimals:
      return twoDecimals(number);
    case RowDisplay::Text:
      return held.value_or(std::string());
    case RowDisplay::HexUpper:
      return upperCase(held.value_or(std::string()));
    case RowDisplay::HexInteger: {
      // Read as a signed 32-bit number, so FFFFFFFF and every value with the top bit
      // set fall below the range.
      const auto value =
          static_cast<std::int32_t>(testprogram::HexStr0x2Int(held.value_or(std::string())));
      return std::to_string(testprogram::ShownInRange(std::int64_t{value}, spec.range));
    }
  }
  return {};
}

void applyFixedValues(const testprogram::FixedValues& fixed, TestItem& item) {
  if (fixed.params) item.setStrValue(*fixed.params);
  if (fixed.low) item.setLowLimit(*fixed.low);
  if (fixed.high) item.setHighLimit(*fixed.high);
}

// The identity check holds its settings as characters of one string.
bool readsCharacters(const CodeSpec& spec) {
  return std::ranges::any_of(
      spec.rows, [](const RowSpec& row) { return row.source == RowSource::Characters; });
}

// The writes that showing an item makes, before its rows are read.
void applyDisplayWrites(const CodeSpec& spec, TestItem& item) {
  if (item.getStrValue().empty() && !spec.defaultString.empty()) {
    item.setStrValue(spec.defaultString);
  }
  if (readsCharacters(spec) && item.getStrValue().size() < kIdentityStringLength) {
    std::string padded = item.getStrValue();
    padded.resize(kIdentityStringLength, '0');
    item.setStrValue(padded);
  }
  if (spec.subType != nullptr) applyFixedValues(spec.subType->fixedOnShow, item);
}

double storedNumber(const DetailRow& row) {
  if (rowKindOf(row.min, row.max) == RowKind::Switch) return row.value == kTrue ? 1 : 0;
  // Text that does not parse as a number is stored as 0.
  return testprogram::parseLimit(row.value).value_or(0);
}

std::string storedFieldText(const DetailRow& row) {
  if (rowKindOf(row.min, row.max) == RowKind::Switch) return row.value == kTrue ? "1" : "0";
  return row.value;
}

// What a row gives its place of the parameter string: an edited row its value, an
// unedited one the text it was shown from.
std::string storedText(const DetailRow& row) {
  // This keeps the item's own text when the row shows something else: a field of "250" shown as
  // 100 by its range goes back as "250".
  if (!row.edited && row.heldText) return *row.heldText;
  // The row shows a decimal number while the string holds hexadecimal, so an edited 255 goes back
  // as 000000FF.
  if (row.spec->display == RowDisplay::HexInteger) {
    return testprogram::UpperHex(
        static_cast<std::uint32_t>(testprogram::parseLimit(row.value).value_or(0)), 8);
  }
  return storedFieldText(row);
}

}  // namespace

ItemDetailSheet::ItemDetailSheet(ItemPtr item) : item_(std::move(item)) {
  TestItem& it = *item_;
  title_ = it.getXmlTestType() + " / " + it.getXmlTestName();
  rows_.push_back({std::string(kEnableConsole), switchText(it.getEnConsole()),
                   std::string(kFalse), std::string(kTrue)});
  rows_.push_back({std::string(kEnableLog), switchText(it.getEnLog()), std::string(kFalse),
                   std::string(kTrue)});
  code_ = getTestIndex(it.getXmlTestType(), it.getXmlTestName());
  spec_ = codeSpecOf(code_);
  applyDisplayWrites(spec_, it);
  for (const RowSpec& row : spec_.rows) {
    auto held = heldTextOf(row, it);
    rows_.push_back({std::string(row.label), shownValue(row, it, held), std::string(row.min),
                     std::string(row.max), false, &row, std::move(held)});
  }
}

// Such a row holds free text that shares the parameter string with other fields. A ";" inside it
// would shift every field after it when the string is split again.
bool ItemDetailSheet::separatedField(std::size_t row) const {
  const DetailRow& r = rows_[row];
  return r.spec != nullptr && r.spec->source == RowSource::Field &&
         rowKindOf(r.min, r.max) == RowKind::FileOrText;
}

std::optional<std::string_view> ItemDetailSheet::refusedEdit(std::size_t row,
                                                             std::string_view text) const {
  if (row >= rows_.size()) return std::nullopt;
  return LumivaneGUI::refusedEdit(text, separatedField(row));
}

bool ItemDetailSheet::endEdit(std::size_t row, std::string_view text) {
  if (row >= rows_.size()) return false;
  DetailRow& r = rows_[row];
  auto end = LumivaneGUI::endEdit(text, r.min, r.max);
  r.value = std::move(end.value);
  // The flag is set whatever enablesUpdate says, so a later store for another row writes this
  // value too.
  r.edited = true;
  return end.enablesUpdate;
}

std::optional<FileDialogSpec> ItemDetailSheet::fileDialog(std::size_t row) const {
  if (row >= rows_.size()) return std::nullopt;
  return fileDialogOf(rows_[row].min);
}

std::optional<std::string_view> ItemDetailSheet::chooseFile(
    std::size_t row, const std::filesystem::path& chosen,
    const std::filesystem::path& programFolder) {
  // A row without a file dialog also gives nullopt, the same answer as a file taken; the row is
  // left unchanged.
  if (!fileDialog(row)) return std::nullopt;
  std::string stored = storedFileName(chosen, programFolder);
  // The check runs on the stored form of the name, before the row changes, so a refusal keeps the
  // old value.
  if (const auto refused = refusedEdit(row, stored)) return refused;
  rows_[row].value = std::move(stored);
  rows_[row].edited = true;
  return std::nullopt;
}

void ItemDetailSheet::store() const {
  TestItem& it = *item_;
  it.setEnConsole(rows_[0].value == kTrue);
  it.setEnLog(rows_[1].value == kTrue);

  std::vector<std::string> fields;
  bool hasFields = false;
  std::array<std::string, kIdentityStringLength / kIdentityPartLength> identity{};
  for (const DetailRow& row : rows_) {
    if (row.spec == nullptr) continue;
    const RowSpec& spec = *row.spec;
    switch (spec.source) {
      case RowSource::LowLimit:
        if (row.edited) it.setLowLimit(storedNumber(row));
        break;
      case RowSource::HighLimit:
        if (row.edited) it.setHighLimit(storedNumber(row));
        break;
      case RowSource::Field: {
        const auto index = static_cast<std::size_t>(spec.index);
        if (fields.size() <= index) fields.resize(index + 1);
        fields[index] = storedText(row);
        hasFields = true;
        break;
      }
      case RowSource::WholeString:
        if (row.edited) it.setStrValue(row.value);
        break;
      case RowSource::Characters:
        identity[static_cast<std::size_t>(spec.index) / kIdentityPartLength] = storedText(row);
        break;
    }
  }
  if (hasFields) {
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) joined += ';';
      joined += fields[i];
    }
    it.setStrValue(joined);
  }
  if (readsCharacters(spec_)) {
    std::string composed;
    for (const auto& part : identity) composed += part;
    it.setStrValue(composed);
  }
  // An item without a code keeps its display name too.
  if (spec_.subType != nullptr) {
    applyFixedValues(spec_.subType->fixedOnStore, it);
    if (!spec_.subType->keepsDisplayName) it.setTestName(it.getXmlTestName());
  }
}

}  // namespace LumivaneGUI
