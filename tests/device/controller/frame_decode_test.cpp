/*
 * Checks how raw controller bytes become 16-bit frame nodes, and how frame size and window are
 * limited, on hand-made buffers. A geometry is first made by frameSizeFrom, then narrowed by
 * setCheckedWindow, and the window decoder uses the result. The layouts differ in byte order, in
 * leading bytes and in node width, so the decoders cannot stand in for one another. Buffers that
 * are too short must be refused.
 */
#include "device/controller/frame_decode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace lv_device {
namespace {

TEST(FrameDecode, SizeLimits) {
  struct Case {
    std::int64_t w, h;
    bool accepted;
  };
  // The number of nodes must lie between 64 and 10240: 128 x 80 is exactly 10240, while 129 x 80
  // is 10320 and fails. -4 x -16 also multiplies to 64 but is refused, so the sign of the sides
  // counts too.
  const Case cases[] = {{63, 1, false}, {64, 1, true},     {8, 8, true},     {10240, 1, true},
                        {10241, 1, false}, {128, 80, true}, {129, 80, false}, {-4, -16, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(frameSizeFrom(c.w, c.h).has_value(), c.accepted) << c.w << " x " << c.h;
  }
  // A zero width is not an error: it replaces both sides with the default, so the given height of
  // 40 is dropped.
  const auto byDefault = frameSizeFrom(0, 40);
  ASSERT_TRUE(byDefault.has_value());
  EXPECT_EQ(byDefault->width, 48);
  EXPECT_EQ(byDefault->height, 32);
}

TEST(FrameDecode, WindowIsKeptInsideTheFrame) {
  FrameGeometry g = *frameSizeFrom(64, 40);
  setCheckedWindow(g, 2, 61, 1, 38);
  EXPECT_EQ(g.firstCS, 2);
  EXPECT_EQ(g.lastCS, 61);
  // Limits outside the frame are pulled to its edge: -3 becomes 0, 200 becomes 63 and 400 becomes
  // 39. The reversed pair 50 and 10 below opens the full width instead.
  setCheckedWindow(g, -3, 200, 5, 400);
  EXPECT_EQ(g.firstCS, 0);
  EXPECT_EQ(g.lastCS, 63);
  EXPECT_EQ(g.firstCD, 5);
  EXPECT_EQ(g.lastCD, 39);
  setCheckedWindow(g, 50, 10, 0, 0);
  EXPECT_EQ(g.firstCS, 0);
  EXPECT_EQ(g.lastCS, 63);
}

TEST(FrameDecode, StreamFullIsLittleEndianFromByteOne) {
  // Byte 0 is skipped, so two nodes need 1 + 2 * 2 = 5 bytes; with four the decoder refuses.
  std::vector<std::uint8_t> r{0xAA, 0x34, 0x12, 0x01, 0x00};
  std::vector<std::uint16_t> f(2);
  ASSERT_TRUE(decodeStreamFull(r, f));
  EXPECT_EQ(f[0], 0x1234);
  EXPECT_EQ(f[1], 1);
  r.pop_back();
  EXPECT_FALSE(decodeStreamFull(r, f));
}

TEST(FrameDecode, StreamWindowFillsOnlyTheWindow) {
  FrameGeometry g = *frameSizeFrom(80, 48);
  setCheckedWindow(g, 0, 79, 0, 47);
  const std::size_t maxValues = 1920;  // min(3072, 3840 / 2)
  std::vector<std::uint8_t> r(1 + 2 * maxValues, 0);
  for (std::size_t i = 0; i < maxValues; ++i) r[1 + 2 * i] = 1;
  // The frame is filled with 0xBEEF to show that nodes without data are set to zero and do not
  // keep old values. The report holds 1920 values for 3840 nodes, so node 1919 is the last one
  // filled.
  std::vector<std::uint16_t> f(3840, 0xBEEF);
  ASSERT_TRUE(decodeStreamWindow(r, g, f));
  EXPECT_EQ(f[0], 1);
  EXPECT_EQ(f[1919], 1);
  EXPECT_EQ(f[1920], 0);
  EXPECT_EQ(f[3839], 0);

  // With columns 10 to 11 and rows 2 to 3, the corners are nodes 2 * 80 + 10 = 170 and 3 * 80 + 11
  // = 251. Node 172 lies just outside and must be zero.
  setCheckedWindow(g, 10, 11, 2, 3);
  std::fill(f.begin(), f.end(), 0xBEEF);
  ASSERT_TRUE(decodeStreamWindow(r, g, f));
  EXPECT_EQ(f[2 * 80 + 10], 1);
  EXPECT_EQ(f[3 * 80 + 11], 1);
  EXPECT_EQ(f[2 * 80 + 12], 0);
  r.resize(100);
  EXPECT_FALSE(decodeStreamWindow(r, g, f));
}

TEST(FrameDecode, StreamBytesShiftByTheLayoutWord) {
  std::vector<std::uint8_t> r(1 + 3840, 3);
  std::vector<std::uint16_t> f(3840);
  // One byte serves one node after the leading byte, and the second argument is the shift: 3 << 3
  // = 24.
  ASSERT_TRUE(decodeStreamBytes(r, 3, f));
  EXPECT_EQ(f[0], 24);
  EXPECT_EQ(f[3839], 24);
}

TEST(FrameDecode, TypeSFrameIsBigEndian) {
  // There is no leading byte in this layout, and the surplus fifth byte is ignored.
  std::vector<std::uint8_t> d{0x12, 0x34, 0x00, 0x01, 0xFF};
  std::vector<std::uint16_t> f(2);
  ASSERT_TRUE(decodeTypeSFrame(d, f));
  EXPECT_EQ(f[0], 0x1234);
  EXPECT_EQ(f[1], 1);
}

TEST(FrameDecode, Protocol2HeaderSkipsRepeatedMarker) {
  // 0x00, 0x04, 0x04, 0x02, width 8, height 8, then 64 little-endian nodes.
  std::vector<std::uint8_t> r{0x00, 0x04, 0x04, 0x02, 0x00, 0x08, 0x00, 0x08};
  // The low byte counts up and the high byte stays 1, so node 63 reads 0x013F. Swapped bytes would
  // give 0x3F01.
  for (int i = 0; i < 64; ++i) {
    r.push_back(static_cast<std::uint8_t>(i));
    r.push_back(0x01);
  }
  std::vector<std::uint16_t> f(64, 0);
  ASSERT_TRUE(decodeProtocol2Frame(r, 8, 8, f));
  EXPECT_EQ(f[0], 0x0100);
  EXPECT_EQ(f[63], 0x013F);

  std::vector<std::uint16_t> untouched(64, 7);
  // 16 x 4 has the same 64 nodes as 8 x 8, so the sides themselves are compared and not their
  // product. A refusal leaves the output as it was.
  EXPECT_FALSE(decodeProtocol2Frame(r, 16, 4, untouched));
  EXPECT_EQ(untouched[0], 7);
  r.pop_back();
  EXPECT_FALSE(decodeProtocol2Frame(r, 8, 8, untouched));
  EXPECT_EQ(untouched[0], 7);
}

TEST(FrameDecode, Protocol2OneBytePerNode) {
  std::vector<std::uint8_t> r{0x04, 0x01, 0x00, 0x08, 0x00, 0x08};
  r.resize(6 + 64, 0x02);
  std::vector<std::uint16_t> f(64);
  ASSERT_TRUE(decodeProtocol2Frame(r, 8, 8, f));
  // A single byte becomes the high byte of the node, so 0x02 reads as 0x0200.
  EXPECT_EQ(f[5], 0x0200);
  // Three bytes per node is no known width. After that the 0x04 marker is cleared too, and a reply
  // without it has no header to find.
  r[1] = 3;
  EXPECT_FALSE(decodeProtocol2Frame(r, 8, 8, f));
  r[0] = 0;
  r[1] = 0;
  EXPECT_FALSE(decodeProtocol2Frame(r, 8, 8, f));
}

}  // namespace
}  // namespace lv_device
