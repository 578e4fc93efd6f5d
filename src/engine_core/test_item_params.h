#pragma once
// Reading an item's parameter string: ';'-separated fields, each with its own
// default when it is missing or does not parse. Numbers are read in the C locale.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testprogram::testitem {

// The fields of `text` split at ';' (an empty text gives no field).
std::vector<std::string> SplitParamFields(std::string_view text);

// Field `index` as a decimal integer (surrounding blanks allowed, nothing else
// after the number); `fallback` when missing, malformed or out of range.
std::int32_t ParamInt(std::string_view text, std::size_t index, std::int32_t fallback);

// Field `index` as text; empty when missing.
std::string ParamText(std::string_view text, std::size_t index);

}  // namespace testprogram::testitem
