#pragma once
// The few station services the item base uses: the console trace, the message
// pump of the UI thread and the pauses. One place, so the item code stays plain.

#include <cstdint>
#include <string_view>

namespace testprogram::testitem::services {

// One time-stamped line on the process console.
void trace(std::string_view text);
// Lets pending window messages be processed.
void pump();
// Pause on the process clock.
void sleepMs(std::int64_t ms);

}  // namespace testprogram::testitem::services
