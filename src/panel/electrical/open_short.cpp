/*
 * Sets up the open/short item and captures golden averages and deviations per sense channel, drive
 * channel and cell. OpenShortGolden checks the device and the window, feeds the chosen number of
 * frames through OpenShortStatistics, and takes over the tables once every read has succeeded. It
 * then lists the window's channels on the console. The getters look up those tables by absolute
 * channel number and answer 0 unless the last capture completed.
 */
#include "panel/electrical/open_short.h"

#include <algorithm>
#include <string>

#include "device/controller/lumivane_device.h"
#include "panel/electrical/golden_frame.h"
#include "panel/electrical/golden_stats.h"
#include "panel/electrical/open_short_kind.h"
#include "panel/touch/full_screen.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 8;
constexpr std::int32_t kDefaultFrames = 8;
constexpr std::int32_t kMostFrames = 32;

std::uint16_t lookup(const std::vector<std::uint16_t>& table, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return 0;
  return table[static_cast<std::size_t>(index)];
}

}  // namespace

OpenShort::OpenShort(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                     lv_device::LumivaneDevice* device)
    : SurfaceItem(subType, position, displayName, device) {
  SetupDesc(subType);
}

void OpenShort::SetupDesc(std::uint32_t subType) {
  // Set before the lookup, so an unknown sub-type still has all five fields; the first, 8, is the
  // frame count.
  m_StrValue = "8;0;0;0;0";
  m_GoldenFile = false;
  if (const SubTypeDescription* row = open_short_kind::kDescription.subType(subType)) {
    SetNames(open_short_kind::kDescription.name, row->name, "OpenShort\t: ");
    m_Description = row->description;
    m_LowLimit = row->low;
    m_HighLimit = row->high;
  }
}

void OpenShort::Execute() { FailNotAvailable("OpenShort", kProgressSteps); }

std::int32_t OpenShort::goldenFrameCount() const {
  // In this mode one frame is taken, whatever the sample-size field says.
  if (get_UseGlobalData() == 1) return 1;
  const std::int32_t n = FieldInt(m_StrValue, open_short_kind::kSampleSize, kDefaultFrames);
  // A count below 1 falls back to the default, while a large one is cut: 0 gives 8, 5 stays 5, 100
  // gives 32.
  if (n < 1) return kDefaultFrames;
  return std::min(n, kMostFrames);
}

bool OpenShort::OpenShortGolden() {
  // Cleared first, because a failed capture leaves the previous tables in the members and the
  // getters must not return them.
  m_GoldenCaptured = false;
  if (m_LumivaneDevice == nullptr) {
    AddConsoleLine(">>Golden Sample, No Lumivane device connected !!");
    return false;
  }
  const auto window = ReadSensingWindow(*m_LumivaneDevice);
  if (!window) {
    AddConsoleLine("Warning: Golden Sample, " + window.error() + " !!");
    return false;
  }
  const std::int32_t frames = goldenFrameCount();
  OpenShortStatistics statistics(*window);
  std::vector<std::uint16_t> frame;
  for (std::int32_t f = 0; f < frames; ++f) {
    if (!ReadGoldenFrame(*m_LumivaneDevice, *window, frame)) {
      AddConsoleLine(">>Golden Sample, Get Image Data Is Error !!");
      // The sums so far are in a local object, so leaving here drops them and no partial average
      // reaches the members.
      return false;
    }
    statistics.add(frame);
  }
  OpenShortStatistics::Tables t = statistics.tables();
  m_CsAvg = std::move(t.csAvg);
  m_CsStd = std::move(t.csStd);
  m_CdAvg = std::move(t.cdAvg);
  m_CdStd = std::move(t.cdStd);
  m_RawAvg = std::move(t.rawAvg);
  m_RawStd = std::move(t.rawStd);
  m_GoldenCaptured = true;

  AddConsoleLine(">>Golden Sample, Open Short (" + std::to_string(frames) + " frames)");
  // Direct indexing works here because ReadSensingWindow has checked the last channels against the
  // table sizes.
  for (std::uint32_t s = window->firstCS; s <= window->lastCS; ++s)
    AddConsoleLine("CS" + std::to_string(s) + " AVG=" + std::to_string(m_CsAvg[s]) +
                   " STD=" + std::to_string(m_CsStd[s]));
  for (std::uint32_t d = window->firstCD; d <= window->lastCD; ++d)
    AddConsoleLine("CD" + std::to_string(d) + " AVG=" + std::to_string(m_CdAvg[d]) +
                   " STD=" + std::to_string(m_CdStd[d]));
  return true;
}

std::uint16_t OpenShort::get_CS_Golden(std::int32_t type, std::int32_t channel) const {
  if (!m_GoldenCaptured) return 0;
  return lookup(type == 0 ? m_CsAvg : m_CsStd, channel);
}

std::uint16_t OpenShort::get_CD_Golden(std::int32_t type, std::int32_t channel) const {
  if (!m_GoldenCaptured) return 0;
  return lookup(type == 0 ? m_CdAvg : m_CdStd, channel);
}

std::uint16_t OpenShort::get_Raw_Golden(std::int32_t type, std::int32_t senseChannel,
                                        std::int32_t driveChannel) const {
  // Each channel is checked by itself, since a bad pair can still form an index inside the table:
  // sense 128 with drive 0 would read entry 128, which belongs to sense 0 of drive 1.
  if (!m_GoldenCaptured || senseChannel < 0 || driveChannel < 0 ||
      senseChannel >= static_cast<std::int32_t>(kGoldenSenseChannels) ||
      driveChannel >= static_cast<std::int32_t>(kGoldenDriveChannels))
    return 0;
  return lookup(type == 0 ? m_RawAvg : m_RawStd,
                driveChannel * static_cast<std::int32_t>(kGoldenSenseChannels) + senseChannel);
}

}  // namespace testprogram::testitem
