#pragma once
// The golden-limit file stavlo_golden_limit.ini: what a golden-sample measurement
// found per channel and per cell, written for the line's other tools. The station
// writes it only; it never reads it back.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace testprogram {

namespace testitem {
class OpenShort;
class NoiseTest;
}  // namespace testitem

inline constexpr std::string_view kGoldenFileName = "stavlo_golden_limit.ini";

// Sense channels 0..126 and drive channels 0..78 as the file lists them.
inline constexpr std::size_t kGoldenFileSense = 127;
inline constexpr std::size_t kGoldenFileDrive = 79;

struct GoldenLimits {
  using SenseRow = std::array<std::uint16_t, kGoldenFileSense>;
  using DriveRow = std::array<std::uint16_t, kGoldenFileDrive>;

  SenseRow csAvg{}, csStd{};
  DriveRow cdAvg{}, cdStd{};
  SenseRow csMin{}, csMax{};
  // Indexed [drive channel][sense channel].
  std::array<SenseRow, kGoldenFileDrive> rawAvg{}, rawStd{};
};

// The measurements the two golden items hold, by absolute channel number.
GoldenLimits collectGoldenLimits(const testitem::OpenShort& openShort,
                                 const testitem::NoiseTest& noise);

// The file's text: four sections, CR LF line ends, no blanks.
std::string formatGoldenFile(const GoldenLimits& limits);

// Writes the file as platform::replaceFile does, so that a failure leaves an earlier
// file as it was; the reason, naming the file, on failure.
platform::Result<void> writeGoldenFile(const std::filesystem::path& file, const GoldenLimits& limits);

}  // namespace testprogram
