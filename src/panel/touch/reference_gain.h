#pragma once
// The gain rule of the reference images: on panels whose configuration scales
// raw data, reference values are scaled the same way before they are compared.

#include <cstdint>

namespace testprogram::testitem {

struct ReferenceGain {
  std::uint32_t gain = 0;  // 0: values stay raw

  std::uint16_t apply(std::uint16_t raw) const {
    if (gain == 0) return raw;
    const std::uint32_t scaled = (static_cast<std::uint32_t>(raw) * gain) >> 7;
    return static_cast<std::uint16_t>(scaled > 0xFFFF ? 0xFFFF : scaled);
  }
};

// From ALGO_RSVD7 (gain bits 8..15, shift bits 0..7) and LVS_CFG: scaling when
// 1 <= gain <= 255, shift 7 and LVS_CFG 2, 5, 6 or 7.
ReferenceGain MakeReferenceGain(std::int32_t algoRsvd7, std::int32_t lvsCfg);

}  // namespace testprogram::testitem
