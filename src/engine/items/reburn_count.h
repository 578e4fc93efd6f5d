#pragma once
// How many re-burn attempts a compare makes for the count its program asks:
// the firmware item and the parameter-file item take the same rule, so that a
// slip in a program cannot keep either re-burning for hours.

#include <cstdint>
#include <string>

namespace testprogram::testitem {

// The most re-burn attempts one compare makes.
inline constexpr std::int32_t kMaxReburns = 10;

// `asked` cut to kMaxReburns. `note` is the console line that says so when the
// count was cut, and empty otherwise.
std::int32_t ReburnAttempts(std::int32_t asked, std::string& note);

}  // namespace testprogram::testitem
