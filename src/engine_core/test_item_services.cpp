#include "engine_core/test_item_services.h"

#include "engine_core/console_trace.h"
#include "platform/clock.h"
#include "platform/ui_services.h"

namespace testprogram::testitem::services {

void trace(std::string_view text) { ConsoleShow(text); }

void pump() { platform::ui().pump(); }

void sleepMs(std::int64_t ms) {
  if (ms > 0) platform::clock().sleepMs(ms);
}

}  // namespace testprogram::testitem::services
