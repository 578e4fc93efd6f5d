#include "device/timed_pauses.h"

#include <chrono>
#include <limits>
#include <string>

#include "platform/clock.h"
#include "platform/number_text.h"

namespace lv_device {

std::atomic<float> p_CpuSpeed{0.0F};

float CpuSpeedFactor(std::uint64_t counterFrequency) {
  const std::string digits = std::to_string(counterFrequency);
  const unsigned n = platform::parseNumber<unsigned>(std::string_view(digits).substr(0, 2)).value_or(0);
  struct SpeedClass {
    unsigned upTo;
    float factor;
  };
  static constexpr SpeedClass kClasses[] = {
      {20, 1.0F}, {25, 1.5F}, {30, 2.0F}, {35, 2.5F}, {40, 3.0F}, {45, 3.5F}, {50, 4.0F},
  };
  for (const auto& c : kClasses) {
    if (n <= c.upTo) return c.factor;
  }
  return 5.0F;
}

void GetCpuSpeed() { p_CpuSpeed = CpuSpeedFactor(platform::clock().counterFrequency()); }

void AdvSleep(std::uint32_t ms, std::int32_t factor) {
  std::uint32_t pause = ms;
  if (factor >= 1) {
    // A pause asked for before the start-up measurement would otherwise be
    // skipped entirely (factor 0); measure on first use instead.
    if (p_CpuSpeed.load() == 0.0F) GetCpuSpeed();
    const double scaled = static_cast<double>(p_CpuSpeed.load()) *
                          static_cast<double>(static_cast<float>(ms)) *
                          static_cast<double>(static_cast<float>(factor));
    constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
    // Converting a double beyond the 32-bit range is undefined, hence the cap. 100 ms at speed 1.5
    // and factor 2 gives 300.
    pause = scaled >= kMax ? std::numeric_limits<std::uint32_t>::max()
                           : static_cast<std::uint32_t>(scaled);
  }
  platform::clock().sleep(std::chrono::milliseconds(pause));
}

}  // namespace lv_device
