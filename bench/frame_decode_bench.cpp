// What one raw frame costs the station on a latency-free simulated controller:
// a type S frame of 64 x 40 nodes (one request, 101 chunks, big-endian decode).
// The budget is 1 ms per frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "device/controller/lumivane_device.h"
#include "platform/hid/host.h"
#include "sim/host.h"
#include "sim/lumivane_controller.h"

namespace {

void addParameter(lv_device::LumivaneDevice& d, std::string_view name, std::int32_t value) {
  d.m_Parameters.insertEntry(name, "", 0, 0, 0, value, 2, -100000, 100000);
}

void BM_TypeSFrame64x40(benchmark::State& state) {
  auto profile = *sim::lumivaneProfile("S");
  auto controller = sim::makeLumivaneController(profile);
  controller.core->setLogging(false);
  controller.state->panel.resize(64, 40);
  sim::Host host(controller.core);
  hid::ScopedHost scoped(host);

  lv_device::LumivaneDevice device;
  device.m_HidTouch->findDevice(profile.usb.vendorId, profile.usb.productId);
  device.readDeviceID();
  for (auto [name, value] : {std::pair{"Phy_Frmbuf_W", 64}, {"Phy_Frmbuf_H", 40}, {"Phy_X1", 0},
                             {"Phy_Xn", 63}, {"Phy_Y1", 0}, {"Phy_Yn", 39}}) {
    addParameter(device, name, value);
  }
  device.m_Parameters.create_label_vector_map();
  if (device.ResizeArrays() != lv_device::ResizeResult::Done) {
    state.SkipWithError("frame size refused");
    return;
  }
  std::vector<std::uint16_t> frame(64 * 40);
  for (auto _ : state) {
    if (!device.ControllerGetImg(frame, true)) {
      state.SkipWithError("frame read failed");
      return;
    }
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_TypeSFrame64x40)->Unit(benchmark::kMicrosecond);

}  // namespace
