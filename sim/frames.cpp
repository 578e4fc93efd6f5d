#include "sim/frames.h"

#include <algorithm>

#include "device/controller/controller_protocol.h"
#include "device/controller/parameter_image.h"
#include "device/hid/wire_bytes.h"
#include "platform/compiler_quirks.h"
#include "sim/parameter_store.h"

namespace sim {

namespace p = lv_device::protocol;
namespace wire = UsbHid::wire;

namespace {

// Newer firmware puts an oscilloscope block behind the frame; the station
// must not take it for frame data.
constexpr std::uint8_t kTrailerByte = 0xA5;

// The number is the old value of framesServed: at 7 this serves frame 7 and leaves 8 for the next
// call.
std::vector<std::uint16_t> takeFrame(LumivaneState& s) {
  s.lastFrameNumber = s.framesServed++;
  return s.panel.frame(s.lastFrameNumber);
}

}  // namespace

std::vector<std::uint8_t> nextStreamReport(LumivaneState& s) {
  std::vector<std::uint8_t> r(s.vendorInputLength, 0);
  if (r.empty()) return r;
  if (s.imageSource == lv_device::kImageSourceParameters && s.parameterStore) {
    r[0] = lv_device::kParameterImageReportId;
    std::lock_guard lock(s.parameterStore->mutex);
    const auto& image = s.parameterStore->working;
    std::copy_n(image.begin(), std::min(image.size(), r.size() - 1), r.begin() + 1);
    return r;
  }
  const auto f = takeFrame(s);
  r[0] = 1;
  const std::size_t nodes = f.size();
  // A report shorter than the frame carries the nodes that fit, as the
  // controller's own does; the station must refuse it whole.
  if (nodes <= p::kStreamFullNodes) {
    for (std::size_t i = 0; i < nodes && wire::put16(r, 1 + 2 * i, f[i]); ++i) {
    }
  } else if ((s.streamLayout & 0x10) != 0) {
    const std::size_t maxValues = std::min<std::size_t>(p::kStreamFullNodes, nodes / 2);
    const std::size_t width = s.panel.width();
    std::size_t n = 0;
    bool fits = true;
    for (std::size_t row = s.firstCD; fits && row <= s.lastCD && n < maxValues; ++row) {
      for (std::size_t col = s.firstCS; fits && col <= s.lastCS && n < maxValues; ++col) {
        fits = wire::put16(r, 1 + 2 * n++, f[row * width + col]);
      }
    }
  } else {
    const unsigned shift = static_cast<unsigned>(s.streamLayout & 15);
    for (std::size_t i = 0; i < nodes && wire::put8(r, 1 + i, static_cast<std::uint8_t>(f[i] >> shift));
         ++i) {
    }
  }
  return r;
}

std::vector<std::uint8_t> protocol2FrameReply(LumivaneState& s) {
  const auto f = takeFrame(s);
  LV_GCC12_FALSE_POSITIVE_BEGIN("-Warray-bounds")
  LV_GCC12_FALSE_POSITIVE_BEGIN("-Wstringop-overread")
  std::vector<std::uint8_t> r{p::kFrameMarker, 2};
  r.resize(6 + 2 * f.size(), 0);
  LV_GCC12_FALSE_POSITIVE_END
  LV_GCC12_FALSE_POSITIVE_END
  bool laid = wire::put16be(r, 2, s.panel.width()) && wire::put16be(r, 4, s.panel.height());
  for (std::size_t i = 0; laid && i < f.size(); ++i) laid = wire::put16(r, 6 + 2 * i, f[i]);
  if (!laid) return {};
  r.insert(r.end(), 16, kTrailerByte);
  return r;
}

void installFrames(Controller& c, std::shared_ptr<LumivaneState> state) {
  c.addTransportReadHandler(p::kTransportFrameRead,
                            [state](const TransportRead& req) -> std::optional<std::vector<std::uint8_t>> {
                              std::lock_guard lock(state->mutex);
                              if (state->typeLetter != 'S') return std::nullopt;
                              const auto f = takeFrame(*state);
                              std::vector<std::uint8_t> data(req.count, kTrailerByte);
                              // A read shorter than the frame gets the nodes that fit.
                              for (std::size_t i = 0; i < f.size() && wire::put16be(data, 2 * i, f[i]); ++i) {
                              }
                              return data;
                            });
}

}  // namespace sim
