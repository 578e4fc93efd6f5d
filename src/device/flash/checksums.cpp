/*
 * Computes two shift-register checksums, one fed byte by byte and one fed by 32-bit words. Both
 * shift the state left, put the parity of chosen state bits into bit 0, and XOR in the input, so
 * the order of the data matters.
 */
#include "device/flash/checksums.h"

#include <algorithm>
#include <bit>

namespace flash {

std::uint16_t MISR(std::uint16_t state, std::uint8_t byte) {
  // The feedback taps are state bits 0, 1, 2, 4, 5, 7, 11 and 15.
  const unsigned feedback = static_cast<unsigned>(std::popcount(static_cast<unsigned>(state & 0x88B7U))) & 1U;
  // State 0x8000 has one tap set, so it shifts to 0x0001; byte 0x01 then makes it 0.
  const unsigned shifted = ((static_cast<unsigned>(state) << 1) | feedback) & 0xFFFFU;
  return static_cast<std::uint16_t>(shifted ^ byte);
}

std::uint16_t misrOf(std::span<const std::uint8_t> bytes) {
  std::uint16_t state = 0;
  for (std::uint8_t b : bytes) state = MISR(state, b);
  return state;
}

std::uint32_t CalChecksum(std::span<const std::uint8_t> bytes, std::size_t length) {
  const std::size_t words = std::min(length, bytes.size()) / 4;
  std::uint32_t c = 0xFFFFFFFFU;
  for (std::size_t i = 0; i < words; ++i) {
    const std::size_t at = 4 * i;
    const std::uint32_t w = static_cast<std::uint32_t>(bytes[at]) |
                            (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
                            (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
                            (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    const std::uint32_t feedback = ((c >> 31) ^ (c >> 21) ^ (c >> 1)) & 1U;
    // From the all-ones start the feedback is 1 and the state stays all ones, so a single word w
    // yields its complement.
    c = ((c << 1) | feedback) ^ w;
  }
  return c;
}

}  // namespace flash
