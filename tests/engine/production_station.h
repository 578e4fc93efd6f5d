#pragma once
// The production demo program of data/programs/ on the simulated type S
// controller and the virtual clock: a station folder laid out as
// scripts/run-demo.sh lays it out, the controller connected by the main
// window's double, the program read from its scrambled file and its settings
// from the demo config.ini as the station reads them, and what one cycle (one
// START in batch mode, to the verdict) took of virtual time, pauses, wire and
// processor.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "device/controller/lumivane_device.h"
#include "engine/program/test_program.h"
#include "platform/clock.h"
#include "platform/hid/host.h"
#include "platform/keys.h"
#include "platform/trace_sink.h"
#include "platform/virtual_clock.h"
#include "sim/host.h"
#include "sim/lumivane_controller.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "tests/engine/station_double.h"

namespace testsupport {

struct CycleFigures {
  platform::Duration cycle{0};   // virtual time from START to the verdict
  platform::Duration pauses{0};  // what the station asked to sleep, the wire's time left out
  std::uint64_t reports = 0;     // reports exchanged with the controller
  platform::Duration wire{0};    // what those reports took on the wire
  double cpuSeconds = 0;         // processor time of the process over the cycle
  // The cycle against what the pauses and the reports make it take at least:
  // cycle / (pauses + `perReport` x reports). Above 1 by the time the station
  // waited without asking for a pause (time-outs, waits for an answer).
  double ratio(platform::Duration perReport) const;
};

class ProductionStation {
 public:
  // `perReport` is the simulated controller's time on the wire for each report.
  explicit ProductionStation(platform::Duration perReport);
  ~ProductionStation();
  ProductionStation(const ProductionStation&) = delete;
  ProductionStation& operator=(const ProductionStation&) = delete;

  // Whether the station connected the controller and read the program.
  bool ready() const { return ready_; }
  // One START of the production program, in batch mode as the demo runs it.
  CycleFigures runCycle();

  testprogram::TestProgram& program() { return program_; }
  sim::LumivaneController& controller() { return controller_; }
  lv_device::LumivaneDevice& device() { return device_; }
  const std::filesystem::path& folder() const { return dir_.path(); }

  // The value of parameter `name` in the controller's parameter flash, and a
  // value set in its parameter flash and working memory alike (as a
  // calibration of the panel leaves it).
  std::uint16_t lastingParameter(std::string_view name);
  void controllerHolds(std::string_view name, std::uint16_t value);

 private:
  class SilentTrace final : public platform::TraceSink {
   public:
    void write(std::string_view) override {}
  };
  std::size_t parameterWord(std::string_view name);

  TempDir dir_;
  platform::VirtualClock clock_;
  platform::ScopedClock installedClock_{clock_};
  SilentTrace silent_;
  platform::ScopedTraceSink quiet_{silent_};
  ScriptedUi ui_;
  std::unique_ptr<platform::Keys> keys_;
  std::unique_ptr<platform::ScopedKeys> installedKeys_;
  sim::LumivaneController controller_;
  sim::Host host_;
  hid::ScopedHost installedHost_{host_};
  lv_device::LumivaneDevice device_;
  std::unique_ptr<StationDouble> station_;
  testprogram::TestProgram program_;
  platform::Duration perReport_;
  bool ready_ = false;
};

}  // namespace testsupport
