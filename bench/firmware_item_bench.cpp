// The whole firmware item (programming with the parameter-flash backup before
// and the restore after) on the simulated controller at 1 ms per report, on the
// virtual clock. It reports the item's virtual time against what the item must
// take: the controller's mandated pauses (every pause the station takes is one of
// them) plus 1 ms per report; a ratio above 1 is time the item spent waiting on
// its own (time-outs, polls). And the station's CPU time against the virtual
// time it stands for.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "engine/items/prog_flash.h"
#include "platform/hid/host.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/trace_sink.h"
#include "platform/virtual_clock.h"
#include "sim/host.h"
#include "sim/lumivane_controller.h"
#include "support/temp_dir.h"
#include "ui/core/controller_connection.h"
#include "ui/core/device_parameters.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

class SilentWindow final : public LumivaneGUI::ConnectionWindow {
 public:
  void setConsole(std::string_view) override {}
  void setOpenCloseText(std::string_view) override {}
  void updateModelStatus(int) override {}
  void showIdentity(const LumivaneGUI::IdentityValues&) override {}
  void registerRawInput() override {}
  void bringToFront() override {}
};

// The trace lines of the item are not what is measured here.
class SilentTrace final : public platform::TraceSink {
 public:
  void write(std::string_view) override {}
};

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A station folder with the demo controller configuration and a firmware file,
// the station's folder and its private temp base while the benchmark runs, on
// every way out of it.
class StationFolder {
 public:
  StationFolder() {
    fs::create_directories(dir_ / "conf");
    fs::copy_file(fs::path(LV_SOURCE_DIR) / "data/conf/Config-321921400", dir_ / "conf/Config-321921400");
    std::vector<char> raw(0x9000);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char>((i * 131) ^ (i >> 9));
    dir_.write("fw.bin", {raw.data(), raw.size()});
    platform::setProgramFolderForTesting(dir_.path());
  }
  ~StationFolder() {
    platform::setProgramFolderForTesting(std::nullopt);
  }
  StationFolder(const StationFolder&) = delete;
  StationFolder& operator=(const StationFolder&) = delete;
  const fs::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

void FirmwareItemWithBackupAndRestore(benchmark::State& state) {
  const StationFolder folder;
  const auto keys = platform::Keys::fromFile(fs::path(LV_SOURCE_DIR) / "data/keys.ini");
  platform::ScopedKeys scopedKeys(keys);
  SilentTrace silent;
  platform::ScopedTraceSink quiet(silent);

  platform::VirtualClock clock;
  platform::ScopedClock scopedClock(clock);
  auto controller = *sim::makeLumivaneController("S");
  sim::Host host(controller.core);
  hid::ScopedHost scopedHost(host);
  lv_device::LumivaneDevice device;
  LumivaneGUI::DeviceParameters loader(device);
  SilentWindow window;
  LumivaneGUI::ConnectionSettings settings;
  settings.programFolder = folder.path();
  settings.makerVid1 = sim::kDemoVendorId;
  LumivaneGUI::ControllerConnection connection(device, loader, window, settings);
  if (!connection.CheckDeviceConnect()) {
    state.SkipWithError("the simulated controller did not connect");
    return;
  }
  controller.core->setLatency(milliseconds(1));

  double virtualMs = 0, pausesMs = 0, reports = 0, cpuSeconds = 0;
  for (auto _ : state) {
    // Low limit 0, high limit 1: backup, programming and restore, no reboot.
    testprogram::testitem::ProgFlash item(0, 0, "fw", &device);
    item.set_StrValue("fw.bin");
    item.set_HighLimit(1);
    controller.core->clearLog();
    const auto started = clock.now();
    const auto sleptBefore = clock.slept();
    const double cpuBefore = threadCpuSeconds();
    item.Execute();
    cpuSeconds += threadCpuSeconds() - cpuBefore;
    if (item.getState() != testprogram::testitem::t_TState::Pass) {
      state.SkipWithError("the firmware item failed");
      return;
    }
    const double n = static_cast<double>(controller.core->log().size());
    virtualMs += duration<double, std::milli>(clock.now() - started).count();
    pausesMs += duration<double, std::milli>(clock.slept() - sleptBefore).count() - n;
    reports += n;
  }
  const double runs = static_cast<double>(state.iterations());
  const double expectedMs = (pausesMs + reports) / runs;
  state.counters["reports"] = reports / runs;
  state.counters["virtual_ms"] = virtualMs / runs;
  state.counters["mandated_pauses_ms"] = pausesMs / runs;
  state.counters["pauses_plus_1ms_per_report"] = expectedMs;
  state.counters["ratio"] = expectedMs > 0 ? virtualMs / runs / expectedMs : 0;
  state.counters["station_cpu_ms"] = cpuSeconds / runs * 1e3;
  state.counters["cpu_pct_of_virtual"] = virtualMs > 0 ? 100.0 * cpuSeconds * 1e3 / virtualMs : 0;
}

BENCHMARK(FirmwareItemWithBackupAndRestore)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
