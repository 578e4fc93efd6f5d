/*
 * Sets up a simulated controller, a virtual clock and a temporary station folder, and measures
 * production cycles on them. The constructor works in stages, from folder and keys through
 * connection and program to the run views; a failed stage returns early and leaves ready_ false,
 * so ready() is to be checked before runCycle(). A cycle's figures are differences between
 * counters read before and after the run. Reading and setting a parameter share one name lookup
 * and hold the parameters' mutex.
 */
#include "tests/engine/production_station.h"

#include <time.h>

#include <sstream>
#include <string>

#include "engine_core/settings.h"
#include "engine_core/test_item.h"
#include "platform/paths.h"
#include "support/demo_station.h"
#include "ui/core/program_file_scrambling.h"
#include "ui/core/run_engine_bridge.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "production";

// Counts the processor time of all threads of the process, not just the caller's.
double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The station folder of scripts/run-demo.sh.
void layOut(const fs::path& folder) { layOutDemoStation(folder, kProgram); }

}  // namespace

// With 6 s of pauses and 2000 reports at 1 ms the least is 8 s, so a cycle of 8.08 s gives 1.01.
// With neither pauses nor reports it gives 0 and does not divide.
double CycleFigures::ratio(platform::Duration perReport) const {
  const auto least = pauses + perReport * static_cast<std::int64_t>(reports);
  return least.count() > 0 ? static_cast<double>(cycle.count()) / static_cast<double>(least.count()) : 0;
}

ProductionStation::ProductionStation(platform::Duration perReport)
    : controller_(*sim::makeLumivaneController("S")), host_(controller_.core), perReport_(perReport) {
  // The keys, settings and program read below come from this folder, so it is laid out first.
  layOut(dir_.path());
  keys_ = std::make_unique<platform::Keys>(platform::Keys::fromFile(dir_ / "keys.ini"));
  installedKeys_ = std::make_unique<platform::ScopedKeys>(*keys_);
  platform::setProgramFolderForTesting(dir_.path());

  station_ = std::make_unique<StationDouble>(device_, dir_.path(), ui_);
  testprogram::WindowSettings window;
  testprogram::readWindowSettings(dir_ / "config.ini", window);
  station_->fast = window.fastConnection;
  station_->delayMs = window.connectionDelayMs;
  if (!station_->connect()) return;

  program_.setLumivaneDevice(&device_);
  program_.LoadINI(dir_.path());
  const auto content = LumivaneGUI::ReadProgramFile((dir_ / (std::string(kProgram) + ".lvcf.encp")).string());
  if (!content) return;
  std::istringstream text(std::string(content->plain.begin(), content->plain.end()));
  if (!program_.loadProgram(text) || program_.getItemCount() == 0) return;
  LumivaneGUI::RunViews views;
  views.fullScreen = std::make_shared<testprogram::testitem::FullScreen>(1920, 1080, false, 0);
  views.screenWidth = 1920;
  views.screenHeight = 1080;
  views.progressBar = std::make_shared<testprogram::testitem::ProgressBar>();
  views.console = std::make_shared<testprogram::testitem::RichTextBox>();
  LumivaneGUI::prepareRun(program_, views);
  station_->attach(program_);
  // The connection is made; the cycle's reports go over the wire at its pace.
  controller_.core->setLatency(perReport_);
  ready_ = true;
}

ProductionStation::~ProductionStation() {
  // These outlive the object, so a later test in the process would otherwise start with what a
  // batch run left in them.
  testprogram::testitem::g_RunIsBatch = false;
  testprogram::testitem::p_RunBatch_Recovery = false;
  testprogram::testitem::g_BatchRebootPolls = testprogram::testitem::kRebootPolls;
  // Declared before program_, the double would otherwise be destroyed after the program it is
  // attached to.
  station_.reset();
  platform::setProgramFolderForTesting(std::nullopt);
}

CycleFigures ProductionStation::runCycle() {
  const auto wireBefore = controller_.core->wireUse();
  const auto started = clock_.now();
  const auto sleptBefore = clock_.slept();
  const double cpuBefore = processCpuSeconds();
  station_->runProgram(program_, true);
  CycleFigures figures;
  figures.cpuSeconds = processCpuSeconds() - cpuBefore;
  figures.cycle = clock_.now() - started;
  const auto wire = controller_.core->wireUse();
  figures.reports = wire.reports - wireBefore.reports;
  figures.wire = wire.time - wireBefore.time;
  // The slept total includes the wire's time: 8 s slept with 2 s on the wire leaves 6 s of pauses.
  // figures.wire must be set by now.
  figures.pauses = clock_.slept() - sleptBefore - figures.wire;
  return figures;
}

// Gives the value's byte offset: an entry takes three 16-bit words with the value last, so entry 0
// has it at byte 4 and entry 1 at byte 10. An unknown name throws.
std::size_t ProductionStation::parameterWord(std::string_view name) {
  const auto entries = device_.m_Parameters.getConfiguration();
  for (std::size_t k = 0; k < entries.size(); ++k)
    if (entries[k].name == name) return 2 * (3 * k + 2);  // an entry's value word in the image
  throw std::invalid_argument("no parameter " + std::string(name));
}

std::uint16_t ProductionStation::lastingParameter(std::string_view name) {
  const std::size_t at = parameterWord(name);
  std::lock_guard lock(controller_.parameters->mutex);
  const auto& image = controller_.parameters->lasting;
  // Low byte first: the bytes 0x23, 0x41 read as 0x4123.
  return static_cast<std::uint16_t>(image.at(at) | image.at(at + 1) << 8);
}

void ProductionStation::controllerHolds(std::string_view name, std::uint16_t value) {
  const std::size_t at = parameterWord(name);
  std::lock_guard lock(controller_.parameters->mutex);
  for (auto* image : {&controller_.parameters->working, &controller_.parameters->lasting}) {
    image->at(at) = static_cast<std::uint8_t>(value);
    image->at(at + 1) = static_cast<std::uint8_t>(value >> 8);
  }
}

}  // namespace testsupport
