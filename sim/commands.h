#pragma once
// The simulated controller's command side: vendor commands (type S), command
// output reports (types T, R and U), the status report 0xF0, the protocol-2
// status request and bulk reads, and the debug stream.

#include <memory>

#include "sim/controller.h"
#include "sim/lumivane_state.h"

namespace sim {

void installCommands(Controller& controller, std::shared_ptr<LumivaneState> state);

// Puts a reply in the bulk queue (the bulk read reports hand it out).
void queueBulkReply(LumivaneState& state, std::span<const std::uint8_t> reply);

}  // namespace sim
