#pragma once
// One row of a kind's sub-type table: names, label, description and defaults.

#include <cstdint>
#include <span>

namespace testprogram::testitem {

struct KindSubType {
  std::uint32_t subType;
  const char* name;         // the sub-type name written in report lines
  const char* description;
  const char* params;       // default parameter string
};

// The row of `subType`, or nullptr.
inline const KindSubType* FindSubType(std::span<const KindSubType> table, std::uint32_t subType) {
  for (const KindSubType& row : table)
    if (row.subType == subType) return &row;
  return nullptr;
}

}  // namespace testprogram::testitem
