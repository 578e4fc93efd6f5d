/*
 * Unpacks the gain and shift bytes and decides whether reference values are scaled: 0xC007 with
 * configuration 2 gives gain 192, which turns 1000 into 1500.
 */
#include "panel/touch/reference_gain.h"

namespace testprogram::testitem {

ReferenceGain MakeReferenceGain(std::int32_t algoRsvd7, std::int32_t lvsCfg) {
  const std::uint32_t bits = static_cast<std::uint32_t>(algoRsvd7);
  const std::uint32_t gain = (bits >> 8) & 0xFF;
  const std::uint32_t shift = bits & 0xFF;
  const bool scaledConfig = lvsCfg == 2 || lvsCfg == 5 || lvsCfg == 6 || lvsCfg == 7;
  // The shift has to be 7 because apply() has that shift built in.
  if (gain >= 1 && gain <= 255 && shift == 7 && scaledConfig) return ReferenceGain{gain};
  return ReferenceGain{};
}

}  // namespace testprogram::testitem
