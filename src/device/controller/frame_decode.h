#pragma once
// Frame sizing rules and the byte orders of each frame source.

#include <cstdint>
#include <optional>
#include <span>

#include "device/controller/frame_geometry.h"

namespace lv_device {

// Width x height between 64 and 10240 nodes.
bool frameSizeAccepted(std::uint32_t nodes);

// Sizes as the parameters give them: 0 in either gives 48 x 32; nothing when
// the size is negative or out of the limits.
std::optional<FrameGeometry> frameSizeFrom(std::int64_t width, std::int64_t height);

// The sensing window as the parameters give it, kept inside the frame: each
// bound is clamped to the frame and a reversed window becomes the whole frame
// along that axis, so that no later index can leave the frame buffer.
void setCheckedWindow(FrameGeometry& g, std::int64_t firstCS, std::int64_t lastCS,
                      std::int64_t firstCD, std::int64_t lastCD);

// Vendor stream, up to 3072 nodes: little-endian from byte 1.
bool decodeStreamFull(std::span<const std::uint8_t> report, std::span<std::uint16_t> frame);
// Vendor stream above 3072 nodes, window mode: the window's nodes little-endian
// from byte 1, at most min(3072, nodes / 2) values; the rest of the frame 0.
bool decodeStreamWindow(std::span<const std::uint8_t> report, const FrameGeometry& g,
                        std::span<std::uint16_t> frame);
// Vendor stream above 3072 nodes, byte mode: one byte per node shifted left.
bool decodeStreamBytes(std::span<const std::uint8_t> report, unsigned shift,
                       std::span<std::uint16_t> frame);
// Type S frame read: big-endian from byte 0.
bool decodeTypeSFrame(std::span<const std::uint8_t> data, std::span<std::uint16_t> frame);
// Protocol 2 bulk reply: marker bytes, bytes per node, width, height, nodes.
// False (frame untouched) when the header is missing, its size differs from the
// frame, the node width is not 1 or 2, or the data are short.
bool decodeProtocol2Frame(std::span<const std::uint8_t> reply, std::uint16_t width,
                          std::uint16_t height, std::span<std::uint16_t> frame);

}  // namespace lv_device
