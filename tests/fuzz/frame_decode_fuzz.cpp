// Raw frames of every source: the vendor stream (full, window and byte modes), the
// type S frame read and the protocol 2 bulk reply, with the frame size and sensing
// window taken from the parameters. A decoder writes inside the frame it is given
// and nowhere else, and a window never leaves its frame.
#include <algorithm>
#include <string>
#include <vector>

#include "device/controller/frame_decode.h"
#include "fuzz_support.h"

namespace {

using namespace lv_device;

constexpr std::uint16_t kGuard = 0xA55A;
constexpr std::size_t kGuardNodes = 16;

void checkWindow(const FrameGeometry& g) {
  fuzz::check(g.firstCS <= g.lastCS && g.lastCS < g.width && g.firstCD <= g.lastCD &&
                  g.lastCD < g.height,
              "a sensing window leaves its frame");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t mode = input.byte();
  const auto width = static_cast<std::int16_t>(input.u16());
  const auto height = static_cast<std::int16_t>(input.u16());
  const auto firstCS = static_cast<std::int16_t>(input.u16());
  const auto lastCS = static_cast<std::int16_t>(input.u16());
  const auto firstCD = static_cast<std::int16_t>(input.u16());
  const auto lastCD = static_cast<std::int16_t>(input.u16());
  const std::uint16_t frameNodes = input.u16();
  const auto report = input.rest();

  auto geometry = frameSizeFrom(width, height);
  if (!geometry) return 0;
  fuzz::check((width == 0 || height == 0) ? geometry->nodes() == 48 * 32
                                          : frameSizeAccepted(geometry->nodes()),
              "a frame size outside the limits was taken");
  setCheckedWindow(*geometry, firstCS, lastCS, firstCD, lastCD);
  checkWindow(*geometry);
  const FrameGeometry& g = *geometry;

  // The frame, with guard values behind it that no decoder may reach.
  const std::size_t nodes = (mode & 8) != 0 ? g.nodes() : frameNodes % 12000;
  std::vector<std::uint16_t> buffer(nodes + kGuardNodes, kGuard);
  const std::span<std::uint16_t> frame(buffer.data(), nodes);
  bool decoded = false;
  switch (mode & 7) {
    case 0: decoded = decodeStreamFull(report, frame); break;
    case 1: decoded = decodeStreamWindow(report, g, frame); break;
    case 2: decoded = decodeStreamBytes(report, mode >> 4, frame); break;
    case 3: decoded = decodeTypeSFrame(report, frame); break;
    default: {
      decoded = decodeProtocol2Frame(report, g.width, g.height, frame);
      if (!decoded) {
        fuzz::check(std::all_of(frame.begin(), frame.end(), [](std::uint16_t v) { return v == kGuard; }),
                    "a refused protocol 2 frame changed the frame");
      }
    }
  }
  fuzz::check(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(nodes), buffer.end(),
                          [](std::uint16_t v) { return v == kGuard; }),
              "a decoder wrote beyond its frame");
  if (decoded && (mode & 7) == 1) {
    for (std::size_t row = 0; row < g.height; ++row) {
      for (std::size_t col = 0; col < g.width; ++col) {
        const bool inside = row >= g.firstCD && row <= g.lastCD && col >= g.firstCS && col <= g.lastCS;
        if (!inside) fuzz::check(frame[row * g.width + col] == 0, "a node outside the window holds a value");
      }
    }
  }
  return 0;
}
