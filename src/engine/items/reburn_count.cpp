/*
 * Cuts a re-burn count to ten: 12 gives 10 and a note; 3, 0 or negatives pass unchanged.
 */
#include "engine/items/reburn_count.h"

namespace testprogram::testitem {

std::int32_t ReburnAttempts(std::int32_t asked, std::string& note) {
  note.clear();
  if (asked <= kMaxReburns) return asked;
  note = "Re-burn count " + std::to_string(asked) + " taken as " + std::to_string(kMaxReburns) + ".";
  return kMaxReburns;
}

}  // namespace testprogram::testitem
