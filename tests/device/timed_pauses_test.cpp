/*
 * Checks that a pause is stretched by a speed factor taken from the counter frequency and by the
 * caller's multiplier. GetCpuSpeed stores the factor in the process-wide p_CpuSpeed and AdvSleep
 * uses it, measuring first when it is still zero. A virtual clock, installed for the scope of a
 * test, supplies the frequency and adds up the time slept.
 */
#include "device/timed_pauses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "platform/virtual_clock.h"

using namespace std::chrono_literals;
using lv_device::AdvSleep;
using lv_device::CpuSpeedFactor;
using lv_device::GetCpuSpeed;
using lv_device::p_CpuSpeed;

namespace {

struct FrequencyCase {
  std::uint64_t frequency;
  float factor;
};

// Only the leading two digits count, not the magnitude: 25'999 reads as 25 and gives 1.5,
// 26'000'000 reads as 26 and gives 2.0.
constexpr FrequencyCase kFrequencies[] = {
    {10'000'000, 1.0F},     {14'318'180, 1.0F},    {20'000'000, 1.0F},  {2'100'000, 1.5F},
    {2'343'750, 1.5F},      {25'999, 1.5F},        {26'000'000, 2.0F},  {3'000'000, 2.0F},
    {3'579'545, 2.5F},      {3'600'000'000, 3.0F}, {40, 3.0F},          {41, 3.5F},
    {4'500'000, 3.5F},      {46, 4.0F},            {50, 4.0F},          {51, 5.0F},
    {6'000'000, 5.0F},      {99, 5.0F},            {1'000'000'000, 1.0F},
    // Fewer than two digits: the one digit is n, the lowest class.
    {0, 1.0F},              {9, 1.0F},
    {18'446'744'073'709'551'615ULL, 1.0F},
};

TEST(CpuSpeedFactor, MapsTheFirstTwoDigitsOfTheFrequency) {
  for (const auto& c : kFrequencies) {
    EXPECT_EQ(CpuSpeedFactor(c.frequency), c.factor) << "frequency " << c.frequency;
  }
}

class TimedPauses : public ::testing::Test {
 protected:
  // Zero stands for "not measured yet"; a factor left by an earlier test would keep AdvSleep from
  // measuring.
  void SetUp() override { p_CpuSpeed = 0.0F; }
  void TearDown() override { p_CpuSpeed = 0.0F; }

  // Measures on a clock whose counter has `frequency`, then sleeps once.
  std::chrono::nanoseconds sleepWith(std::uint64_t frequency, std::uint32_t ms,
                                     std::int32_t factor) {
    platform::VirtualClock clock;
    platform::ScopedClock installed(clock);
    clock.setCounterFrequency(frequency);
    GetCpuSpeed();
    // Taking the difference keeps anything slept before AdvSleep out of the result.
    const auto before = clock.slept();
    AdvSleep(ms, factor);
    return clock.slept() - before;
  }
};

TEST_F(TimedPauses, GetCpuSpeedReadsTheProcessClocksCounter) {
  platform::VirtualClock clock;
  platform::ScopedClock installed(clock);
  clock.setCounterFrequency(3'579'545);
  GetCpuSpeed();
  EXPECT_EQ(p_CpuSpeed.load(), 2.5F);
}

TEST_F(TimedPauses, AdvSleepScalesByTheFactorAndTheMultiplier) {
  struct Case {
    std::uint64_t frequency;  // sets the speed factor
    std::uint32_t ms;
    std::int32_t factor;
    std::chrono::milliseconds expected;
  };
  // Truncation comes after the whole product: 1 ms x 2.5 x 2 is 5, where cutting 2.5 to 2 first
  // would give 4. A multiplier below 1 drops the speed factor too, so 300 stays 300.
  const Case cases[] = {
      {3'579'545, 300, 1, 750ms},  // factor 2.5
      {3'579'545, 1, 2, 5ms},
      {2'343'750, 10, 1, 15ms},    // factor 1.5
      {2'343'750, 1, 1, 1ms},      // 1.5 truncates to 1
      {10'000'000, 300, 3, 900ms},
      {3'579'545, 300, 0, 300ms},  // below 1: unscaled
      {3'579'545, 300, -1, 300ms},
      {6'000'000, 0, 5, 0ms},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sleepWith(c.frequency, c.ms, c.factor), c.expected)
        << c.ms << " ms x " << c.factor << " at " << c.frequency;
  }
}

// 4'000'000'000 x 5 x 1000 is far beyond 32 bits, so the pause is held at the largest unsigned
// 32-bit count.
TEST_F(TimedPauses, AHugeScaledPauseSaturatesInsteadOfWrapping) {
  const auto slept = sleepWith(6'000'000, 4'000'000'000U, 1000);
  EXPECT_EQ(slept, std::chrono::milliseconds(4'294'967'295U));
}

TEST_F(TimedPauses, AdvSleepBeforeTheMeasurementMeasuresFirst) {
  platform::VirtualClock clock;
  platform::ScopedClock installed(clock);
  clock.setCounterFrequency(2'343'750);
  AdvSleep(300, 1);
  EXPECT_EQ(p_CpuSpeed.load(), 1.5F);
  // 300 x 1.5, which also shows that measuring adds no sleep of its own.
  EXPECT_EQ(clock.slept(), 450ms);
}

}  // namespace
