#pragma once
// The simulated controller's identification reports (0x44, 0xF2, the long
// layout 4) and its indexed strings.

#include <memory>

#include "sim/controller.h"
#include "sim/lumivane_state.h"

namespace sim {

void installIdentity(Controller& controller, std::shared_ptr<LumivaneState> state);

}  // namespace sim
