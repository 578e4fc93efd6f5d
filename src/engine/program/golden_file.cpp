/*
 * Turns the golden values held by the open/short and noise items into the text of an INI file and
 * puts it on disk. collectGoldenLimits copies the values into a GoldenLimits, formatGoldenFile
 * renders that as text, and writeGoldenFile renders and stores it in one call. The measurements
 * must therefore be in the items before collecting starts.
 */
#include "engine/program/golden_file.h"

#include "panel/electrical/noise_test.h"
#include "panel/electrical/open_short.h"
#include "platform/file_replace.h"

namespace testprogram {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// N comes from the array, so one template serves sense and drive rows; key "CS_AVG" with values 3
// and 4 gives "CS_AVG=3,4" and the line end.
template <std::size_t N>
void addLine(std::string& text, std::string_view key, const std::array<std::uint16_t, N>& values) {
  text += key;
  text += '=';
  for (std::size_t i = 0; i < N; ++i) {
    if (i) text += ',';
    text += std::to_string(values[i]);
  }
  text += kLineEnd;
}

void addSection(std::string& text, std::string_view name) {
  text += '[';
  text += name;
  text += ']';
  text += kLineEnd;
}

}  // namespace

GoldenLimits collectGoldenLimits(const testitem::OpenShort& openShort,
                                 const testitem::NoiseTest& noise) {
  GoldenLimits limits;
  for (std::size_t cs = 0; cs < kGoldenFileSense; ++cs) {
    const auto channel = static_cast<std::int32_t>(cs);
    // The first argument picks the statistic: 0 average and 1 deviation here, but 0 minimum and 1
    // maximum for the noise item.
    limits.csAvg[cs] = openShort.get_CS_Golden(0, channel);
    limits.csStd[cs] = openShort.get_CS_Golden(1, channel);
    limits.csMin[cs] = noise.get_CS_Golden(0, channel);
    limits.csMax[cs] = noise.get_CS_Golden(1, channel);
  }
  for (std::size_t cd = 0; cd < kGoldenFileDrive; ++cd) {
    const auto drive = static_cast<std::int32_t>(cd);
    limits.cdAvg[cd] = openShort.get_CD_Golden(0, drive);
    limits.cdStd[cd] = openShort.get_CD_Golden(1, drive);
    for (std::size_t cs = 0; cs < kGoldenFileSense; ++cs) {
      const auto sense = static_cast<std::int32_t>(cs);
      // The getter takes sense before drive, the reverse of the array's index order.
      limits.rawAvg[cd][cs] = openShort.get_Raw_Golden(0, sense, drive);
      limits.rawStd[cd][cs] = openShort.get_Raw_Golden(1, sense, drive);
    }
  }
  return limits;
}

std::string formatGoldenFile(const GoldenLimits& limits) {
  std::string text;
  addSection(text, "OPEN_SHORT");
  addLine(text, "CS_AVG", limits.csAvg);
  addLine(text, "CD_AVG", limits.cdAvg);
  addLine(text, "CS_STD", limits.csStd);
  addLine(text, "CD_STD", limits.cdStd);
  addSection(text, "NOISE");
  addLine(text, "CS_MIN", limits.csMin);
  addLine(text, "CS_MAX", limits.csMax);
  // Both raw sections use the keys CD_0 to CD_78, so only the section name tells averages from
  // deviations.
  addSection(text, "RAW_AVG");
  for (std::size_t cd = 0; cd < kGoldenFileDrive; ++cd)
    addLine(text, "CD_" + std::to_string(cd), limits.rawAvg[cd]);
  addSection(text, "RAW_STD");
  for (std::size_t cd = 0; cd < kGoldenFileDrive; ++cd)
    addLine(text, "CD_" + std::to_string(cd), limits.rawStd[cd]);
  return text;
}

platform::Result<void> writeGoldenFile(const std::filesystem::path& file, const GoldenLimits& limits) {
  const platform::ReplaceResult written = platform::replaceFile(file, formatGoldenFile(limits));
  if (written.ok()) return platform::Result<void>::success();
  // A failed rename is worded apart from the other failed steps, which all read as a write
  // failure.
  return platform::Result<void>::failure(
      (written.failed == platform::ReplaceStep::Rename ? "cannot replace " : "cannot write ") + file.string() +
      ": " + written.error);
}

}  // namespace testprogram
