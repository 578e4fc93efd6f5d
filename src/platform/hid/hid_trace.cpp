/*
 * Formats exchanges and notes as single lines and hands them to one process-wide sink. The sink is
 * set by setTraceSink or, on first use, taken from the environment; an empty sink turns tracing
 * off. One mutex guards both replacing and calling it.
 */
#include "platform/hid/hid_trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/hid/host.h"
#include "platform/hid/secret_exchange.h"

namespace hid {
namespace {

std::mutex& traceMutex() {
  static std::mutex m;
  return m;
}

TraceSink& traceSink() {
  // The environment is read once, at the first use; a later setTraceSink replaces whatever it
  // chose.
  static TraceSink sink = [] {
    const char* env = std::getenv("LUMIVANE_HID_TRACE");
    if (env && std::string_view(env) == "1") {
      return TraceSink([](std::string_view line) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
      });
    }
    return TraceSink();
  }();
  return sink;
}

void emit(const std::string& line) {
  std::lock_guard guard(traceMutex());
  // The sink runs with the mutex held, so lines do not interleave, but it must not trace or call
  // setTraceSink itself: the mutex is not recursive. It is tested again here because it may have
  // been replaced since tracing() looked.
  if (auto& sink = traceSink()) sink(line);
}

bool tracing() {
  std::lock_guard guard(traceMutex());
  return static_cast<bool>(traceSink());
}

}  // namespace

void setTraceSink(TraceSink sink) {
  std::lock_guard guard(traceMutex());
  traceSink() = std::move(sink);
}

void traceExchange(std::string_view what, std::string_view path,
                   std::span<const std::uint8_t> bytes, long result) {
  // Leaves before any text is built, so an exchange costs little while tracing is off.
  if (!tracing()) return;
  std::string line = "hid " + std::string(path) + " " + std::string(what) + " -> " +
                     std::to_string(result) + ":";
  // The identity item's library-check challenge and answer must never reach
  // a console or a log.
  if (SecretExchange::active()) {
    line += " (a secret report, its bytes left out)";
  } else {
    char hex[4];
    for (auto b : bytes) {
      std::snprintf(hex, sizeof hex, " %02x", b);
      line += hex;
    }
  }
  emit(line);
}

void traceNote(std::string_view path, std::string_view text) {
  if (!tracing()) return;
  emit("hid " + std::string(path) + " " + std::string(text));
}

}  // namespace hid
