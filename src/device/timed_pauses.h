#pragma once
// Pauses that older controllers need longer on faster stations: a speed factor is
// measured once from the high-resolution counter and scales the waits that ask
// for it.

#include <atomic>
#include <cstdint>

namespace lv_device {

// The process-wide speed factor: 0 until measured, then one of 1.0, 1.5, ... 5.0.
extern std::atomic<float> p_CpuSpeed;

// The factor for a counter frequency: the first two decimal digits of the
// frequency, read as a number, mapped through the table of speed classes. A
// frequency with a single digit (or 0, an unreadable counter) is read as that one
// digit, which lands in the lowest class (1.0).
float CpuSpeedFactor(std::uint64_t counterFrequency);

// Measures the factor from platform::clock().counterFrequency() into p_CpuSpeed.
void GetCpuSpeed();

// Sleeps `ms` scaled by p_CpuSpeed and `factor`; a factor below 1 sleeps `ms`
// unscaled. Blocks the calling thread; no messages are handled meanwhile.
void AdvSleep(std::uint32_t ms, std::int32_t factor);

}  // namespace lv_device
