// Transport exchanges per second against the simulated controller with no
// latency: what the station itself costs per feature report.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "device/hid/usb_hid_communication.h"
#include "sim/host.h"

namespace {

// Member order matters: the host needs the controller, and the transport object comes after the
// scoped host that puts the simulation in place; destruction runs the other way round. The read
// handlers capture this, so a Bench must stay where it was built.
struct Bench {
  std::shared_ptr<sim::Controller> controller = std::make_shared<sim::Controller>();
  sim::Host host{controller};
  hid::ScopedHost useHost{host};
  UsbHid::usbHidCommunication touch{0, 2, 8, 65, 0};
  std::vector<std::uint8_t> data = std::vector<std::uint8_t>(4096, 0x5A);

  Bench() {
    // With logging on, the controller would copy each report into a log that grows through the
    // whole benchmark, and that cost would be measured too.
    controller->setLogging(false);
    for (std::uint8_t code : {0x61, 0x62, 0x64}) {
      controller->addTransportReadHandler(code, [this](const sim::TransportRead& r) {
        // The count must not exceed the 4096 bytes of data, which is also the longest read
        // registered below.
        return std::optional(std::vector<std::uint8_t>(data.begin(), data.begin() + r.count));
      });
    }
    controller->addTransportWriteHandler(0x81, [](const sim::TransportWrite&) { return true; });
    controller->addTransportWriteHandler(0x82, [](const sim::TransportWrite&) { return true; });
    touch.findDevice(controller->profile().vendorId, controller->profile().productId);
  }
};

// Feature reports per exchange: one request plus one per 56-byte chunk.
std::int64_t reportsForRead(std::int64_t bytes) { return 1 + (bytes + 55) / 56; }

// The report figures use reportsForRead: 56 bytes take 2 reports, 1530 take 1 + 28 = 29, and 4096
// take 1 + 74 = 75.
void BM_PlainRead(benchmark::State& state) {
  Bench b;
  const auto length = static_cast<std::uint16_t>(state.range(0));
  std::vector<std::uint8_t> buffer(length);
  for (auto _ : state) {
    if (!b.touch.receive_feature_report(0x64, buffer, length)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["exchanges/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
  state.counters["reports/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * reportsForRead(length)), benchmark::Counter::kIsRate);
  // Inverting the rate turns reports per second into seconds per report.
  state.counters["time/report"] = benchmark::Counter(
      static_cast<double>(state.iterations() * reportsForRead(length)),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_PlainRead)->Arg(56)->Arg(1530)->Arg(4096);

void BM_ChecksummedRegisterRead(benchmark::State& state) {
  Bench b;
  std::vector<std::uint8_t> buffer(56, 0);
  for (auto _ : state) {
    // The same buffer goes into every read, so its first byte is set anew instead of relying on
    // what the previous read left there.
    buffer[0] = 0x0C;
    if (!b.touch.receive_feature_RQ(0x62, buffer, 56)) state.SkipWithError("read failed");
  }
  state.counters["exchanges/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChecksummedRegisterRead);

void BM_ImageWrite(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    if (!b.touch.send_feature_report(0x81, b.data, 1530)) state.SkipWithError("write failed");
  }
  state.counters["exchanges/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
  // 1530 bytes need 28 chunks of 56 (27 hold 1512), and unlike a read, a write has no request
  // report in front.
  state.counters["reports/s"] = benchmark::Counter(static_cast<double>(state.iterations() * 28),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImageWrite);

}  // namespace
