#pragma once
// The simulated controller's raw frames: the type S frame read (transport
// 0x64), the vendor stream of types T and R and the protocol-2 frame reply.

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/controller.h"
#include "sim/lumivane_state.h"

namespace sim {

void installFrames(Controller& controller, std::shared_ptr<LumivaneState> state);

// Each takes the next frame of the panel (the vendor stream: the working
// parameter image instead while the image source is the parameter image).
// Called with the state locked.
std::vector<std::uint8_t> nextStreamReport(LumivaneState& state);
std::vector<std::uint8_t> protocol2FrameReply(LumivaneState& state);

}  // namespace sim
