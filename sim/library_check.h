#pragma once
// The simulated controller's library: it takes a challenge in a write-chunk
// report (code 0xA7), and a request report (code 0xA0) then arms the answer
// for the next read-chunk report. It answers the station's challenge only when
// the request still carries the challenge's tail behind the rewritten head, as
// the station's buffer does; any other challenge gets an answer of zeros.
// The challenge and answer it knows are the station's settings (keys.ini),
// since station and controller firmware share them.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/keys.h"
#include "sim/controller.h"
#include "sim/lumivane_state.h"

namespace sim {

struct LibrarySide {
  mutable std::mutex mutex;
  std::optional<std::vector<std::uint8_t>> challenge;  // the last one taken
  // Knobs.
  bool wrongAnswer = false;                            // one byte of the answer is off
  std::optional<platform::LibraryCheckValues> values;  // instead of the station's keys
};

std::shared_ptr<LibrarySide> installLibraryCheck(Controller& controller,
                                                 const std::shared_ptr<LumivaneState>& state);

}  // namespace sim
