/*
 * Plays the controller's part in a challenge and answer exchange. The write handler stores a
 * challenge, and the read handler compares it with the known values and uses it up when it
 * answers. Both share one LibrarySide, guarded by its own mutex.
 */
#include "sim/library_check.h"

#include <algorithm>

#include "device/controller/controller_protocol.h"

namespace sim {

namespace p = lv_device::protocol;

std::shared_ptr<LibrarySide> installLibraryCheck(Controller& c,
                                                 const std::shared_ptr<LumivaneState>& state) {
  auto side = std::make_shared<LibrarySide>();
  {
    std::lock_guard lock(state->mutex);
    // A second installation returns the first one's side and adds no handlers.
    if (state->library) return state->library;
    state->library = side;
  }
  c.addTransportWriteHandler(p::kLibraryChallengeCommand, [side](const TransportWrite& w) {
    const std::size_t n = w.report[p::kLibraryLengthByte];
    // A refused length leaves an earlier challenge in place; an accepted one replaces it.
    if (n == 0 || n > w.data.size()) return false;
    std::lock_guard lock(side->mutex);
    side->challenge.emplace(w.data.begin(), w.data.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
  });
  c.addTransportReadHandler(
      p::kLibraryAnswerCommand,
      [side](const TransportRead& r) -> std::optional<std::vector<std::uint8_t>> {
        std::lock_guard lock(side->mutex);
        const std::size_t n = r.report[p::kLibraryLengthByte];
        // The refusals here and below keep the challenge, so a later request can still be
        // answered.
        if (!side->challenge || n == 0 || r.report.size() < p::kLibraryReportLength) {
          return std::nullopt;
        }
        platform::LibraryCheckValues known;
        if (side->values) {
          known = *side->values;
        } else if (const auto& keys = platform::Keys::station().libraryCheck()) {
          known = keys.value();
        } else {
          return std::nullopt;
        }
        // The request keeps the challenge's bytes behind its rewritten head.
        const std::size_t kept = p::kLibraryRequestHead - p::kLibraryData;
        const std::vector<std::uint8_t>& taken = *side->challenge;
        // The sizes are compared first, so the later comparison with the known challenge stays
        // within its bounds.
        const bool tail = taken.size() == known.challenge.size() &&
                          std::equal(taken.begin() + kept, taken.end(),
                                     r.report.begin() + p::kLibraryRequestHead);
        const bool genuine =
            tail && std::equal(taken.begin(), taken.end(), known.challenge.begin());
        std::vector<std::uint8_t> answer(n, 0);
        if (genuine) {
          // The request's length rules: a shorter one cuts the answer, a longer one leaves zeros
          // behind it.
          std::copy_n(known.answer.begin(), std::min(n, known.answer.size()), answer.begin());
          if (side->wrongAnswer) answer[n - 1] ^= 0x01;
        }
        // A challenge is good for one answer, even one of zeros.
        side->challenge.reset();
        return answer;
      });
  return side;
}

}  // namespace sim
