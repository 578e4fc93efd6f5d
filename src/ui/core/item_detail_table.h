#pragma once
// The detail rows of every item code, as the kind of the code's sub-type describes
// them: where each row's value lives in the item, the Min and Max texts the grid
// shows (which also tell the row's kind), how the held value is shown, and the
// code's default parameter string.

#include <cstdint>
#include <span>
#include <string_view>

#include "engine_core/item_kind_description.h"

namespace LumivaneGUI {

using testprogram::RowDisplay;
using testprogram::RowSource;
using testprogram::ShownRange;
using RowSpec = testprogram::ItemRow;

struct CodeSpec {
  std::int32_t code;
  // Stored into an item whose parameter string is empty when it is shown; empty
  // when the code has none.
  std::string_view defaultString;
  std::span<const RowSpec> rows;
  // The sub-type the code stands for, with the values the editor fixes; none for a
  // code the catalogue does not hold.
  const testprogram::SubTypeDescription* subType = nullptr;
};

// The rows of an item code; a code without rows (or unknown) gives an empty span and
// no default string.
CodeSpec codeSpecOf(std::int32_t code);

}  // namespace LumivaneGUI
