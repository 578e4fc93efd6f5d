#pragma once
// The diagnostic trace of the station on the process console: one line per
// notable step, stamped with the local time, from any thread.

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace testprogram {

// "yyyy/mm/dd hh:mm:ss" (24-hour clock); with `withDate` false only "hh:mm:ss".
std::string FormatTimeStamp(const platform::LocalTime& time, bool withDate = true);

// The local time from platform::clock(), read once per call, as FormatTimeStamp.
// The station always asks for the date and form 1; other form codes give form 1.
std::string GetTimeNow(bool withDate = true, int form = 1);

// Writes "<text> - <time stamp>" and a line break to the trace sink in one call.
// The text is written as it is: nothing in it (a '%' included) is interpreted.
void ConsoleShow(std::string_view text);

}  // namespace testprogram
