#pragma once
// The simulated controller's identification reports (0x44, 0xF2, report 7
// after a 0xF2 set, the long layout 4) and its indexed strings.

#include <memory>

#include "sim/controller.h"
#include "sim/lumivane_state.h"

namespace sim {

// Where the controller gives its firmware identifier: in the 0xF2 report, or
// (firmware that leaves it 0 there) only in report 7 after a 0xF2 set.
enum class FirmwareIdReport { F2, Report7AfterF2Set };

// Installing again replaces the identification reports (a test's way to give
// a profile the other firmware-identifier form).
void installIdentity(Controller& controller, std::shared_ptr<LumivaneState> state,
                     FirmwareIdReport where = FirmwareIdReport::F2);

}  // namespace sim
