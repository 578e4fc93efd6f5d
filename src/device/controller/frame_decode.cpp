#include "device/controller/frame_decode.h"

#include <algorithm>

#include "device/controller/controller_protocol.h"
#include "device/hid/wire_bytes.h"

namespace lv_device {

namespace wire = UsbHid::wire;

namespace {

enum class WordOrder { Little, Big };

// Every node of `frame` from consecutive 16-bit words from `at`; false, with the
// frame untouched, when they do not all lie inside the report.
bool readWords(std::span<const std::uint8_t> r, std::size_t at, WordOrder order,
               std::span<std::uint16_t> frame) {
  if (!wire::fits(r.size(), at, 2 * frame.size())) return false;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const auto v = order == WordOrder::Big ? wire::get16be(r, at + 2 * i) : wire::get16(r, at + 2 * i);
    if (!v) return false;
    frame[i] = *v;
  }
  return true;
}

// The size must not be 0, since the upper limit would then be -1. With size 48, bounds 10 and 60
// become 10 and 47, and 40 and 5 become 0 and 47. Clamping comes before the comparison, so 60 and
// 50 both end at 47 and leave a single line.
void clampAxis(std::int64_t first, std::int64_t last, std::uint16_t size, std::uint16_t& outFirst,
               std::uint16_t& outLast) {
  const std::int64_t top = static_cast<std::int64_t>(size) - 1;
  first = std::clamp<std::int64_t>(first, 0, top);
  last = std::clamp<std::int64_t>(last, 0, top);
  if (first > last) {
    first = 0;
    last = top;
  }
  outFirst = static_cast<std::uint16_t>(first);
  outLast = static_cast<std::uint16_t>(last);
}

}  // namespace

bool frameSizeAccepted(std::uint32_t nodes) {
  return nodes >= protocol::kMinFrameNodes && nodes <= protocol::kMaxFrameNodes;
}

std::optional<FrameGeometry> frameSizeFrom(std::int64_t width, std::int64_t height) {
  FrameGeometry g;
  // Zero is tested before the sign, so 0 with a negative partner still gives the default size.
  if (width == 0 || height == 0) return g;
  if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) return std::nullopt;
  // The range check above keeps this cast exact: 65535 x 65535 still fits in 32 bits.
  if (!frameSizeAccepted(static_cast<std::uint32_t>(width * height))) return std::nullopt;
  g.width = static_cast<std::uint16_t>(width);
  g.height = static_cast<std::uint16_t>(height);
  return g;
}

void setCheckedWindow(FrameGeometry& g, std::int64_t firstCS, std::int64_t lastCS,
                      std::int64_t firstCD, std::int64_t lastCD) {
  if (g.width == 0 || g.height == 0) {
    g.firstCS = g.lastCS = g.firstCD = g.lastCD = 0;
    return;
  }
  clampAxis(firstCS, lastCS, g.width, g.firstCS, g.lastCS);
  clampAxis(firstCD, lastCD, g.height, g.firstCD, g.lastCD);
}

bool decodeStreamFull(std::span<const std::uint8_t> r, std::span<std::uint16_t> frame) {
  return readWords(r, 1, WordOrder::Little, frame);
}

bool decodeStreamWindow(std::span<const std::uint8_t> r, const FrameGeometry& g,
                        std::span<std::uint16_t> frame) {
  const std::size_t nodes = g.nodes();
  const std::size_t maxValues = std::min<std::size_t>(protocol::kStreamFullNodes, nodes / 2);
  if (frame.size() < nodes || r.size() < 1 + 2 * maxValues) return false;
  if (g.lastCS >= g.width || g.lastCD >= g.height) return false;
  std::fill(frame.begin(), frame.end(), 0);
  std::size_t taken = 0;
  for (std::size_t row = g.firstCD; row <= g.lastCD && taken < maxValues; ++row) {
    for (std::size_t col = g.firstCS; col <= g.lastCS && taken < maxValues; ++col) {
      const auto v = wire::get16(r, 1 + 2 * taken);
      if (!v) return false;
      frame[g.index(col, row)] = *v;
      ++taken;
    }
  }
  return true;
}

bool decodeStreamBytes(std::span<const std::uint8_t> r, unsigned shift,
                       std::span<std::uint16_t> frame) {
  if (r.size() < 1 + frame.size()) return false;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    // The result is cut to 16 bits: 0xFF shifted by 12 is stored as 0xF000.
    frame[i] = static_cast<std::uint16_t>(r[1 + i] << (shift & 15U));
  }
  return true;
}

bool decodeTypeSFrame(std::span<const std::uint8_t> data, std::span<std::uint16_t> frame) {
  return readWords(data, 0, WordOrder::Big, frame);
}

bool decodeProtocol2Frame(std::span<const std::uint8_t> r, std::uint16_t width,
                          std::uint16_t height, std::span<std::uint16_t> frame) {
  if (r.size() < 6) return false;
  std::size_t at = 0;
  if (r[0] == protocol::kFrameMarker) {
    at = 1;
  } else if (r[1] == protocol::kFrameMarker) {
    at = 2;
  } else {
    return false;
  }
  if (at < r.size() && r[at] == protocol::kFrameMarker) ++at;
  if (at + 5 > r.size()) return false;
  const std::uint8_t b = r[at];
  const auto w = wire::get16be(r, at + 1);
  const auto h = wire::get16be(r, at + 3);
  at += 5;
  if (!w || !h || *w != width || *h != height) return false;
  if (b != 1 && b != 2) return false;
  const std::size_t nodes = static_cast<std::size_t>(width) * height;
  if (r.size() < at + nodes * b || frame.size() < nodes) return false;
  if (b == 2) return readWords(r, at, WordOrder::Little, frame.first(nodes));
  for (std::size_t i = 0; i < nodes; ++i) frame[i] = static_cast<std::uint16_t>(r[at + i] << 8);
  return true;
}

}  // namespace lv_device
