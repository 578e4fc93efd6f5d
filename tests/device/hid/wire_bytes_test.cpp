#include "device/hid/wire_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace UsbHid::wire {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes laid out by hand: 0x34 0x12 is 0x1234 little-endian, 0x1234 big-endian
// reads from 0x12 0x34.
TEST(WireBytes, FieldsThatFitReadInTheirByteOrder) {
  const Bytes b{0x34, 0x12, 0x78, 0x56};
  EXPECT_EQ(get8(b, 3), 0x56);
  EXPECT_EQ(get16(b, 0), 0x1234);
  EXPECT_EQ(get16be(b, 0), 0x3412);
  EXPECT_EQ(get16(b, 2), 0x5678);
  EXPECT_EQ(get32(b, 0), 0x56781234u);
}

struct ShortField {
  std::size_t size;
  std::size_t at;
};

class WireBytesShort : public ::testing::TestWithParam<ShortField> {};

// A field that does not fit whole is refused, never read as the bytes that fit
// nor as 0, and a refused write leaves every byte as it was.
TEST_P(WireBytesShort, FieldPastTheEndIsRefusedAndWritesNothing) {
  const auto [size, at] = GetParam();
  Bytes b(size, 0xAA);
  const Bytes before = b;
  if (at + 4 > size || at > size) {
    EXPECT_FALSE(get32(b, at).has_value());
    EXPECT_FALSE(put32(b, at, 0x01020304));
  }
  if (at + 2 > size || at > size) {
    EXPECT_FALSE(get16(b, at).has_value());
    EXPECT_FALSE(get16be(b, at).has_value());
    EXPECT_FALSE(put16(b, at, 0x0102));
    EXPECT_FALSE(put16be(b, at, 0x0102));
  }
  if (at >= size) {
    EXPECT_FALSE(get8(b, at).has_value());
    EXPECT_FALSE(put8(b, at, 0x01));
  }
  EXPECT_EQ(b, before);
}

void PrintTo(const ShortField& c, std::ostream* out) { *out << "field at " << c.at << " of " << c.size << " bytes"; }

INSTANTIATE_TEST_SUITE_P(
    Buffers, WireBytesShort,
    ::testing::Values(ShortField{0, 0}, ShortField{1, 0}, ShortField{3, 0}, ShortField{3, 2},
                      ShortField{5, 3}, ShortField{4, 4},
                      ShortField{4, std::numeric_limits<std::size_t>::max()},
                      ShortField{4, std::numeric_limits<std::size_t>::max() - 1}),
    [](const ::testing::TestParamInfo<ShortField>& info) {
      constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
      const std::size_t at = info.param.at;
      return "size" + std::to_string(info.param.size) + "_at" +
             (at == kMax ? std::string("Max") : at == kMax - 1 ? std::string("MaxLess1") : std::to_string(at));
    });

TEST(WireBytes, WritesThatFitLayTheBytesInOrder) {
  Bytes b(6, 0);
  ASSERT_TRUE(put16(b, 0, 0x1234));
  ASSERT_TRUE(put32(b, 2, 0x56781234));
  EXPECT_EQ(b, (Bytes{0x34, 0x12, 0x34, 0x12, 0x78, 0x56}));
  ASSERT_TRUE(put16be(b, 4, 0xA1B2));
  EXPECT_EQ(b[4], 0xA1);
  EXPECT_EQ(b[5], 0xB2);

  std::array<std::uint8_t, 6> fixed{};
  put32<2>(fixed, 0x04030201);
  put8<0>(fixed, 9);
  EXPECT_EQ(fixed, (std::array<std::uint8_t, 6>{9, 0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace UsbHid::wire
