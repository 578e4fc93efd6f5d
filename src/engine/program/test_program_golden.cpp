// The golden-sample capture of a program: one ADC-level and one open/short
// measurement of a known good panel, written as the golden-limit file.

#include "engine_core/test_item_services.h"
#include "engine/program/golden_file.h"
#include "engine_core/datalog_texts.h"
#include "engine/program/test_program.h"
#include "panel/electrical/noise_test.h"
#include "panel/electrical/open_short.h"

namespace testprogram {

bool TestProgram::SaveGoldenFile(const std::filesystem::path& folder) {
  setState(tPState::Running);
  setConsole({});
  // A capture that ends early must not look as if it were still going.
  const auto failed = [this] {
    setState(tPState::Failed);
    return false;
  };

  testitem::NoiseTest noise(0, 0, "", m_LumivaneDevice);
  testitem::OpenShort openShort(0, 1, "", m_LumivaneDevice);
  // Both are released on every way out.
  struct Release {
    testitem::TestItem& a;
    testitem::TestItem& b;
    ~Release() {
      a.Dispose(true);
      b.Dispose(true);
    }
  } release{noise, openShort};
  if (noise.CheckModel() != testitem::kModelServed) {
    appendConsole(noise.getConsole());
    return failed();
  }
  const bool noiseDone = noise.NoiseGolden();
  appendConsole(noise.getConsole());
  if (!noiseDone) return failed();
  const bool openShortDone = openShort.OpenShortGolden();
  appendConsole(openShort.getConsole());
  if (!openShortDone) return failed();

  if (const auto written = writeGoldenFile(folder / kGoldenFileName, collectGoldenLimits(openShort, noise));
      !written) {
    testitem::services::trace("TestProgram::SaveGoldenFile() " + written.error());
    appendConsole("Warning: " + written.error() + std::string(testitem::kLineBreak));
    return failed();
  }
  setState(tPState::Passed);
  appendConsole(kVerdictPass);
  return true;
}

}  // namespace testprogram
