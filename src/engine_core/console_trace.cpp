/*
 * Turns a message into one finished trace line, converting the text first, then appending the
 * platform clock's local time, before the sink sees it.
 */
#include "engine_core/console_trace.h"

#include <cstdio>

#include "engine_core/text_functions.h"
#include "platform/trace_sink.h"

namespace testprogram {

std::string FormatTimeStamp(const platform::LocalTime& t, bool withDate) {
  // Six 11-character ints, five separators and the terminator need 72 bytes, so even absurd clock
  // values are not cut.
  char buffer[80];  // room for any int in every field
  if (withDate) {
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
  } else {
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  }
  return buffer;
}

std::string GetTimeNow(bool withDate, int /*form*/) {
  return FormatTimeStamp(platform::clock().localTime(), withDate);
}

void ConsoleShow(std::string_view text) {
  std::string line = TextToAnsi(text);
  line += " - ";
  line += GetTimeNow(true, 1);
  line += '\n';
  platform::traceSink().write(line);
}

}  // namespace testprogram
