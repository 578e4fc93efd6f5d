#pragma once
// What the station knows of an item kind, written once beside the kind: the name
// program files use for it, its sub-types with the names, item codes and display
// names the editor offers, and the rows through which the editor shows and stores a
// sub-type's settings. A row that stands for a field of the parameter string is also
// what the kind reads that field by, so the editor and the kind cannot disagree on
// where a setting lives; and a row's display is also the reading the kind acts on
// (`RowNumber`), so the editor cannot show a setting the run will not do.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine_core/test_item_params.h"

namespace testprogram {

enum class ItemKind {
  ConnectDevice,
  DeviceInfo,
  OpenShort,
  NoiseTest,
  ProgFlash,
  SetupConfig,
  DrawBar,
  TouchPanel,
  PanelShift,
  ShortCheck,
  BarCodeInfo,
  LineToLine,
  Base,
};

enum class RowSource {
  LowLimit,
  HighLimit,
  Field,        // field `index` of the ';'-separated parameter string
  WholeString,  // the parameter string as a whole
  Characters,   // eight characters of the parameter string from `index` (counted from 0)
};

enum class RowDisplay {
  Switch,            // "True" when the value is above 0
  SwitchExactlyOne,  // "True" only when the field is exactly the number 1
  ZeroOne,           // "1" when the value is above 0, else "0"
  Integer,           // the whole part of a limit, or the field; then the range
  ExactValue,        // a whole number of the range as itself, any other as the range's low
  RoundedUp,         // a limit rounded up to a whole number; then the range
  Number,            // a limit as a plain decimal number; then the range
  TwoDecimals,       // a limit with two decimals
  Text,              // the held text unchanged
  HexUpper,          // the characters in upper case
  HexInteger,        // the characters read as hexadecimal, signed; then the range
};

// What a shown number becomes: below `low` it shows `belowShows`, above `high` it
// shows `aboveShows`. "Limited a..b" shows a and b themselves.
struct ShownRange {
  std::int64_t low = std::numeric_limits<std::int64_t>::min();
  std::int64_t high = std::numeric_limits<std::int64_t>::max();
  std::int64_t belowShows = std::numeric_limits<std::int64_t>::min();
  std::int64_t aboveShows = std::numeric_limits<std::int64_t>::max();
};

// One setting of a sub-type: where it lives in the item, its label, the Min and
// Max texts the editor's grid shows (which also tell the row's kind), how the held
// value is shown, and what a missing or malformed field reads as.
struct ItemRow {
  std::string_view label;
  RowSource source;
  std::int32_t index;
  std::string_view min;
  std::string_view max;
  RowDisplay display;
  ShownRange range;
  std::int32_t fallback;
};

// Values the editor writes into an item whatever its rows hold.
struct FixedValues {
  std::optional<double> low;
  std::optional<double> high;
  std::optional<std::string_view> params;
};

struct SubTypeDescription {
  std::uint32_t subType;
  std::string_view name;         // the sub-type name in program files and report lines
  std::string_view description;  // what the catalogue's details box shows
  std::string_view params;       // the parameter string a new item starts with
  // The limits a new item starts with, for the kinds that set them by sub-type.
  double low = 0;
  double high = 0;
  // The editor's item code and the display name an inserted item gets; code 0 when
  // the catalogue does not offer the sub-type.
  std::int32_t code = 0;
  std::string_view displayName = {};
  // What the editor stores into an empty parameter string before it shows the rows.
  std::string_view shownDefault = {};
  std::span<const ItemRow> rows = {};
  // Written when the editor shows an item, and when UPDATE stores it.
  FixedValues fixedOnShow = {};
  FixedValues fixedOnStore = {};
  // UPDATE keeps the display name the item was given, in place of its sub-type name.
  bool keepsDisplayName = false;
};

// The extra relays a kind's items get beyond start and stop.
struct KindRelays {
  bool monitorReset = false;
  bool conDisconButton = false;
};

struct KindDescription {
  ItemKind kind;
  std::string_view name;                          // the `TestType` program files write
  std::span<const std::string_view> legacyNames;  // older texts that name the kind too
  KindRelays relays;
  std::span<const SubTypeDescription> subTypes;  // in the catalogue's order

  constexpr const SubTypeDescription* subType(std::uint32_t number) const {
    for (const SubTypeDescription& row : subTypes)
      if (row.subType == number) return &row;
    return nullptr;
  }
};

inline constexpr KindDescription kBaseItemKind{ItemKind::Base, "TestItem", {}, {}, {}};

// ---- Reading a field through its row ----

// The field as a decimal integer, with the row's fallback or the kind's own.
inline std::int32_t FieldInt(std::string_view params, const ItemRow& field) {
  return testitem::ParamInt(params, static_cast<std::size_t>(field.index), field.fallback);
}
inline std::int32_t FieldInt(std::string_view params, const ItemRow& field, std::int32_t fallback) {
  return testitem::ParamInt(params, static_cast<std::size_t>(field.index), fallback);
}
// The field as text; empty when missing.
inline std::string FieldText(std::string_view params, const ItemRow& field) {
  return testitem::ParamText(params, static_cast<std::size_t>(field.index));
}

// ---- What a row stands for, to the kind that acts on it and to the editor ----

// True when `value` is a number a 32-bit integer holds (never for NaN).
inline bool WithinInt32(double value) {
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

// A number's whole part toward zero; NaN is 0, and what 64 bits cannot hold is
// their largest or smallest number.
inline std::int64_t WholePart(double value) {
  constexpr double kEdge = 9.2e18;
  if (std::isnan(value)) return 0;
  if (value >= kEdge) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kEdge) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::trunc(value));
}

inline std::int64_t ShownInRange(std::int64_t value, const ShownRange& range) {
  if (value < range.low) return range.belowShows;
  if (value > range.high) return range.aboveShows;
  return value;
}

// The whole number a row of a switch or number display stands for, from the value
// it reads (a limit, or a field read with `FieldInt`): 1 or 0 for a switch, else the
// number the display shows. What the kind acts on is this number, never the raw
// value, so the editor shows what the run does.
inline std::int64_t RowNumber(const ItemRow& row, double held) {
  switch (row.display) {
    case RowDisplay::Switch:
    case RowDisplay::ZeroOne:
      return held > 0 ? 1 : 0;
    case RowDisplay::SwitchExactlyOne:
      return held == 1 ? 1 : 0;
    case RowDisplay::ExactValue: {
      const bool whole = WithinInt32(held) && held == std::trunc(held);
      const auto value = static_cast<std::int64_t>(whole ? held : 0);
      return whole && value >= row.range.low && value <= row.range.high ? value : row.range.low;
    }
    case RowDisplay::RoundedUp:
      return ShownInRange(WholePart(std::ceil(held)), row.range);
    case RowDisplay::Integer:
    case RowDisplay::Number:
    case RowDisplay::TwoDecimals:
    case RowDisplay::Text:
    case RowDisplay::HexUpper:
    case RowDisplay::HexInteger:
      break;
  }
  return ShownInRange(WholePart(held), row.range);
}

// A field of the parameter string as its row stands for it.
inline std::int64_t FieldNumber(std::string_view params, const ItemRow& field) {
  return RowNumber(field, FieldInt(params, field));
}

// ---- The shapes of rows the kinds describe ----
namespace rows {

inline constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

inline constexpr ShownRange kAny{};
constexpr ShownRange limited(std::int64_t low, std::int64_t high) { return {low, high, low, high}; }
constexpr ShownRange atMost(std::int64_t high) {
  return {-kNoLimit - 1, high, -kNoLimit - 1, high};
}
// Below `low` the row shows `belowShows`, above `high` it shows `aboveShows`.
constexpr ShownRange replaced(std::int64_t low, std::int64_t belowShows, std::int64_t high,
                              std::int64_t aboveShows) {
  return {low, high, belowShows, aboveShows};
}
inline constexpr ShownRange kWord = limited(0, 65535);
inline constexpr ShownRange kSampleSize = limited(1, 32);

constexpr ItemRow switchRow(std::string_view label, RowSource source, std::int32_t field = 0) {
  return {label, source, field, "False", "True", RowDisplay::Switch, kAny, 0};
}
constexpr ItemRow switchField(std::string_view label, std::int32_t field) {
  return switchRow(label, RowSource::Field, field);
}
// A switch that only the number 1 turns on.
constexpr ItemRow switchOnOne(std::string_view label, std::int32_t field) {
  return {label, RowSource::Field, field, "False", "True", RowDisplay::SwitchExactlyOne, kAny, 0};
}
// An option compared as the exact values 0, 1 and 2: any other number is option 0.
constexpr ItemRow optionRow(std::string_view label, RowSource source, std::int32_t field = 0) {
  return {label, source, field, "0", "2", RowDisplay::ExactValue, limited(0, 2), 0};
}
// A limit whose every step above a whole number counts as the next one.
constexpr ItemRow roundedUpRow(std::string_view label, RowSource limit, std::string_view min,
                               std::string_view max, ShownRange range) {
  return {label, limit, 0, min, max, RowDisplay::RoundedUp, range, 0};
}
// A limit shown by its whole part.
constexpr ItemRow limitRow(std::string_view label, RowSource limit, std::string_view min,
                           std::string_view max, ShownRange range) {
  return {label, limit, 0, min, max, RowDisplay::Integer, range, 0};
}
constexpr ItemRow numberRow(std::string_view label, RowSource limit, std::string_view min,
                            std::string_view max, ShownRange range) {
  return {label, limit, 0, min, max, RowDisplay::Number, range, 0};
}
constexpr ItemRow millimetreRow(std::string_view label, RowSource limit) {
  return {label, limit, 0, "-100.00", "100.00", RowDisplay::TwoDecimals, kAny, 0};
}
constexpr ItemRow fieldRow(std::string_view label, std::int32_t field, std::string_view min,
                           std::string_view max, ShownRange range, std::int32_t fallback = 0) {
  return {label, RowSource::Field, field, min, max, RowDisplay::Integer, range, fallback};
}
constexpr ItemRow zeroOneRow(std::string_view label, std::int32_t field) {
  return {label, RowSource::Field, field, "0", "1", RowDisplay::ZeroOne, kAny, 0};
}
constexpr ItemRow textField(std::string_view label, std::int32_t field, std::string_view min,
                            std::string_view max) {
  return {label, RowSource::Field, field, min, max, RowDisplay::Text, kAny, 0};
}
constexpr ItemRow wholeText(std::string_view label, std::string_view min, std::string_view max) {
  return {label, RowSource::WholeString, 0, min, max, RowDisplay::Text, kAny, 0};
}
constexpr ItemRow sampleSizeRow(std::int32_t field) {
  return fieldRow("Sample Size", field, "1", "32", kSampleSize);
}
constexpr ItemRow channelModeRow(std::int32_t field) {
  return zeroOneRow("Channel Mode (0:IC, 1:TP)", field);
}

}  // namespace rows
}  // namespace testprogram
