#pragma once
// The detail rows of every item code: where each row's value lives in the item, the
// Min and Max texts the grid shows (which also tell the row's kind), how the held
// value is shown, and the code's default parameter string.

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

namespace LumivaneGUI {

enum class RowSource {
  LowLimit,
  HighLimit,
  Field,        // field `index` of the ';'-separated parameter string
  WholeString,  // the parameter string as a whole
  Characters,   // eight characters of the parameter string from `index` (counted from 0)
};

enum class RowDisplay {
  Switch,            // "True" when the value is above 0
  SwitchOnWhole,     // "True" when the value's whole part is above 0
  SwitchExactlyOne,  // "True" only when the field is exactly the number 1
  ZeroOne,           // "1" when the value is above 0, else "0"
  Integer,           // the whole part of a limit, or the field; then the range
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

struct RowSpec {
  std::string_view label;
  RowSource source;
  std::int32_t index;
  std::string_view min;
  std::string_view max;
  RowDisplay display;
  ShownRange range;
  // What a missing or malformed field reads as.
  std::int32_t fallback;
};

struct CodeSpec {
  std::int32_t code;
  // Stored into an item whose parameter string is empty when it is shown; empty
  // when the code has none.
  std::string_view defaultString;
  std::span<const RowSpec> rows;
};

// The rows of an item code; a code without rows (or unknown) gives an empty span and
// no default string.
CodeSpec codeSpecOf(std::int32_t code);

}  // namespace LumivaneGUI
