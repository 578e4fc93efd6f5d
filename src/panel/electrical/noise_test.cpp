/*
 * Sets up the ADC-level item from its kind table and captures the lowest and highest value of each
 * sense channel for a golden sample. NoiseGolden checks the device and the window, reads until a
 * frame holds a signal, and stores what MeasureSenseMinMax finds in it. A capture flag guards
 * get_CS_Golden, so tables left from an earlier capture are not handed out after a failed one.
 */
#include "panel/electrical/noise_test.h"

#include <algorithm>
#include <string>

#include "device/controller/lumivane_device.h"
#include "panel/electrical/golden_frame.h"
#include "panel/electrical/golden_stats.h"
#include "panel/electrical/noise_test_kind.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 8;
constexpr int kGoldenTries = 10;

}  // namespace

NoiseTest::NoiseTest(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                     lv_device::LumivaneDevice* device)
    : TestItem(subType, position, displayName, device) {
  SetupDesc(subType);
}

void NoiseTest::SetupDesc(std::uint32_t subType) {
  const SubTypeDescription* row = noise_test_kind::kDescription.subType(subType);
  // An unknown sub-type leaves names, limits and parameters as the base class set them.
  if (row == nullptr) return;
  SetNames(noise_test_kind::kDescription.name, row->name, "NoiseTest\t\t: ");
  m_Description = row->description;
  m_StrValue = row->params;
  m_LowLimit = row->low;
  m_HighLimit = row->high;
  m_GoldenFile = false;
}

void NoiseTest::Execute() { FailNotAvailable("NoiseTest", kProgressSteps); }

void NoiseTest::Dispose(bool disposing) { TestItem::Dispose(disposing); }

bool NoiseTest::NoiseGolden() {
  // Cleared before anything can fail, so each early return below leaves get_CS_Golden answering 0.
  m_GoldenCaptured = false;
  // Raised ahead of the device check, so the start is announced even when the capture then fails
  // at once.
  EventStartRun.raise(*this);
  const std::string readError = ">>Golden Sample, Get Image Data Is Error !!";
  if (m_LumivaneDevice == nullptr) {
    AddConsoleLine(readError);
    return false;
  }
  const auto window = ReadSensingWindow(*m_LumivaneDevice);
  if (!window) {
    AddConsoleLine("Warning: Golden Sample, " + window.error() + " !!");
    AddConsoleLine(readError);
    return false;
  }
  std::vector<std::uint16_t> frame;
  bool gotSignal = false;
  // Only an all-zero frame leads to another try; a failed read ends the capture. If two frames are
  // all zero and the third has one non-zero value, the third is measured.
  for (int attempt = 0; attempt < kGoldenTries && !gotSignal; ++attempt) {
    if (!ReadGoldenFrame(*m_LumivaneDevice, *window, frame)) {
      AddConsoleLine(readError);
      return false;
    }
    gotSignal = std::any_of(frame.begin(), frame.end(), [](std::uint16_t v) { return v != 0; });
  }
  // Ten empty frames are no measurement: a golden file from them would pass
  // every later panel against zero limits.
  if (!gotSignal) {
    AddConsoleLine(readError);
    return false;
  }
  SenseMinMax measured = MeasureSenseMinMax(*window, frame);
  m_CsMin = std::move(measured.min);
  m_CsMax = std::move(measured.max);
  m_GoldenCaptured = true;
  return true;
}

std::uint16_t NoiseTest::get_CS_Golden(std::int32_t type, std::int32_t channel) const {
  const std::vector<std::uint16_t>& table = type == 0 ? m_CsMin : m_CsMax;
  if (!m_GoldenCaptured || channel < 0 || static_cast<std::size_t>(channel) >= table.size())
    return 0;
  return table[static_cast<std::size_t>(channel)];
}

}  // namespace testprogram::testitem
