#pragma once
// The one rule for a scanned bar code that names a file and goes on a command
// line: the bar-code item refuses a code that breaks it, and the run checks it
// again before the datalog is moved to the bar-code file.

#include <string_view>

#include "platform/result.h"

namespace testprogram {

// Only [A-Za-z0-9._-], not empty, no leading dot; the reason when it may not.
platform::Result<void> IsSafeBarCode(std::string_view barCode);

}  // namespace testprogram
