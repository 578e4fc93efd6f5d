// One cycle of the shipped production program (identity check, firmware with
// the parameter flash kept, parameter file keeping the calibration, reset, the
// global reference image) on the simulated controller at 1 ms per report, on
// the virtual clock, in batch mode as the demo runs it. It reports the cycle's
// virtual time against what the program makes it take at least: the pauses the
// station asks for (every one of them prescribed by the items, the reboot
// handshake and the transport; the main window's, such as the connection delay
// of a reconnect, counted in line with the run's) plus 1 ms for each report. A
// ratio above 1 is time the station spent waiting without asking for a pause:
// a time-out or a wait for an answer of its own. And the processor time of the
// whole process (the station with the simulated controller in it) against the
// cycle's virtual time.
#include <benchmark/benchmark.h>

#include <chrono>

#include "tests/engine/production_station.h"

namespace {

using namespace std::chrono;

void ProductionProgramCycle(benchmark::State& state) {
  constexpr auto kPerReport = milliseconds(1);
  testsupport::ProductionStation station(kPerReport);
  if (!station.ready()) {
    state.SkipWithError("the station did not connect the controller or read the production program");
    return;
  }
  double cycleMs = 0, pausesMs = 0, reports = 0, cpuSeconds = 0, worstRatio = 0;
  for (auto _ : state) {
    const auto figures = station.runCycle();
    if (station.program().getState() != testprogram::tPState::Passed) {
      state.SkipWithError("the production program did not pass");
      return;
    }
    cycleMs += duration<double, std::milli>(figures.cycle).count();
    pausesMs += duration<double, std::milli>(figures.pauses).count();
    reports += static_cast<double>(figures.reports);
    cpuSeconds += figures.cpuSeconds;
    worstRatio = std::max(worstRatio, figures.ratio(kPerReport));
  }
  const double cycles = static_cast<double>(state.iterations());
  state.counters["cycle_ms"] = cycleMs / cycles;
  state.counters["mandated_pauses_ms"] = pausesMs / cycles;
  state.counters["reports"] = reports / cycles;
  state.counters["ratio"] = cycleMs / (pausesMs + reports * duration<double, std::milli>(kPerReport).count());
  state.counters["worst_ratio"] = worstRatio;
  state.counters["station_cpu_ms"] = cpuSeconds * 1e3 / cycles;
  state.counters["cpu_pct_of_cycle"] = 100.0 * cpuSeconds * 1e3 / cycleMs;
}

BENCHMARK(ProductionProgramCycle)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
