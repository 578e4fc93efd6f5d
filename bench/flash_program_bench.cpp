// Programs and verifies a full firmware block into the latency-free simulated
// controller and reports the station's own time against the wire time the
// same exchanges would take at 1 ms per report.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "device/flash/flash.h"
#include "device/flash/flash_map.h"
#include "device/hid/usb_hid_communication.h"
#include "platform/hid/host.h"
#include "platform/virtual_clock.h"
#include "sim/flash_module.h"
#include "sim/host.h"
#include "sim/lumivane_controller.h"

namespace {

// The folder is emptied first so that nothing from an earlier run remains, and the caller removes
// it again through the parent of the returned path. Byte i is the low byte of (i * 131) ^ (i >>
// 9): byte 0 is 0 but byte 512 is 1 (67072 ^ 1), so neighbouring 512-byte stretches differ.
std::filesystem::path writeImage(std::uint32_t bytes) {
  const auto dir = std::filesystem::temp_directory_path() / "lv_flash_bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::vector<char> image(bytes);
  for (std::uint32_t i = 0; i < bytes; ++i) image[i] = static_cast<char>((i * 131) ^ (i >> 9));
  const auto path = dir / "fw.bin";
  std::ofstream(path, std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
  return path;
}

void ProgramAndVerifyFirmwareBlock(benchmark::State& state) {
  platform::VirtualClock clock;
  platform::ScopedClock scopedClock(clock);
  auto controller = *sim::makeLumivaneController("S");
  sim::Host host(controller.core);
  hid::ScopedHost scopedHost(host);
  const auto& usb = controller.core->profile();
  UsbHid::usbHidCommunication touch(0, 2, 8, 65, 2);
  touch.findDevice(usb.vendorId, usb.productId);
  flash::Flash programmer;
  programmer.ControllerType("S");
  const auto path = writeImage(flash::layout::kFirmwareBlockBytes);
  if (programmer.OpenFlashFile(path) != flash::code::kDone || !touch.isDeviceAttached()) {
    state.SkipWithError("set-up failed");
    return;
  }

  std::size_t reports = 0;
  double seconds = 0;
  for (auto _ : state) {
    // The log still holds the reports of the set-up or of the previous iteration, and the count
    // taken below must cover one run.
    controller.core->clearLog();
    // This reads real time, not the virtual clock installed above, because the figure wanted is
    // the station's own work.
    const auto start = std::chrono::steady_clock::now();
    bool ok = programmer.UnlockFlash(touch) == flash::code::kDone;
    ok = ok && programmer.SF_Erase_Chip_Fast(touch, flash::region::kLoadedImage, true);
    ok = ok && programmer.SF_Program_Chip(touch, flash::region::kLoadedImage, true);
    std::uint16_t back = 0;
    ok = ok && programmer.SF_Checksum_Chip(touch, flash::region::kLoadedImage, back);
    // LockFlash stands left of the && so that it runs even after a failed step, while the steps
    // above are skipped once ok is false.
    ok = programmer.LockFlash(touch) == flash::code::kDone && ok;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok || back != programmer.m_Sections[0].ChecksumFromFile) {
      state.SkipWithError("program or verify failed");
      return;
    }
    reports = controller.core->log().size();
  }
  const double perRun = seconds / static_cast<double>(state.iterations());
  // At 1 ms per report, 2000 reports make 2 s of wire time; a run that took the station 10 ms
  // would then count as a share of 0.5 percent.
  const double wireSeconds = static_cast<double>(reports) * 1e-3;
  state.counters["reports"] = static_cast<double>(reports);
  state.counters["station_ms"] = perRun * 1e3;
  state.counters["wire_ms_at_1ms"] = wireSeconds * 1e3;
  state.counters["station_share_pct"] = wireSeconds > 0 ? 100.0 * perRun / wireSeconds : 0;
  std::filesystem::remove_all(path.parent_path());
}

BENCHMARK(ProgramAndVerifyFirmwareBlock)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
