/*
 * Tests the conversion between the text of a random access parameter and its bytes, without a
 * device. Two tables list single conversions by UI type and byte order, including refused input,
 * and a third test encodes and decodes the same text in both orders. The last test covers the
 * up-to-date flag of RandomAccessParameter and the choice of byte order by controller type.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device/controller/random_access_parameter.h"

namespace {

using lv_device::RandomAccessForm;
using Bytes = std::vector<std::uint8_t>;
// One-letter names keep the byte order readable in the table rows.
constexpr auto T = RandomAccessForm::BigEndian;
constexpr auto S = RandomAccessForm::LittleEndian;

struct DecodeCase {
  std::uint16_t uiType;
  RandomAccessForm form;
  Bytes bytes;
  // No value means the bytes are refused, which differs from an empty text.
  std::optional<std::string> text;
};

TEST(RandomAccessCodec, DecodeTable) {
  // Decimal bytes 01 02 are 1 * 256 + 2 = 258 big-endian and 2 * 256 + 1 = 513 little-endian;
  // bytes after the fourth are ignored. Type 3 looks at the low byte, so big-endian 01 00 gives
  // "0x0000". Type 4 skips two leading blanks and stops at a zero unit. Type 6 swaps the bytes of
  // each pair in big-endian form: 01 02 03 becomes 02 01 03, "AgED", with the odd last byte left
  // in place.
  const DecodeCase cases[] = {
      {2, T, {0x01, 0x02}, "258"},
      {2, S, {0x01, 0x02}, "513"},
      {2, T, {0x00, 0x00, 0x01, 0x00}, "256"},
      {2, S, {0x00, 0x01, 0x00, 0x00}, "256"},
      {2, S, {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x01}, "4294967295"},
      {2, S, {0x01}, std::nullopt},
      {1, T, {0x12, 0x34}, "0x1234"},
      {1, S, {0x34, 0x12}, "0x1234"},
      {1, S, {0x78, 0x56, 0x34, 0x12}, "0x12345678"},
      {1, T, {0xAB, 0x00, 0x0C}, "0xab000c"},
      {3, T, {0x00, 0x01}, "0x0001"},
      {3, T, {0x01, 0x00}, "0x0000"},
      {3, S, {0x01, 0x00}, "0x0001"},
      {3, S, {0x00, 0x01}, "0x0000"},
      {4, T, {0x00, 0x20, 0x00, 0x20, 0x00, 0x41, 0x00, 0x42, 0x00, 0x00, 0x00, 0x43}, "AB"},
      {4, S, {0x20, 0x00, 0x20, 0x00, 0x41, 0x00, 0x42, 0x00}, "AB"},
      {4, S, {0x20, 0x00, 0x20, 0x00, 0xE9, 0x00, 0x00, 0x00}, "\xC3\xA9"},
      {6, T, {0x01, 0x02, 0x03}, "AgED"},
      {6, S, {0x01, 0x02, 0x03}, "AQID"},
      {7, S, {'a', 'b', 0, 0}, "ab"},
      {7, T, {'S', 'N', '1', '2'}, "SN12"},
      {0, S, {0x01}, "kept"},
      {5, S, {0x01}, std::nullopt},
      {8, T, {0x01}, std::nullopt},
  };
  for (const auto& c : cases) {
    // "kept" is passed as the present text; UI type 0 hands it back whatever the bytes are.
    EXPECT_EQ(lv_device::decodeRandomAccessValue(c.uiType, c.form, c.bytes, "kept"), c.text)
        << "UI type " << c.uiType << (c.form == T ? " T" : " S") << " -> " << c.text.value_or("<none>");
  }
}

struct EncodeCase {
  std::uint16_t uiType;
  RandomAccessForm form;
  std::string text;
  std::uint16_t nbBytes;
  // No value means the text is refused and there is nothing to send.
  std::optional<Bytes> bytes;
};

TEST(RandomAccessCodec, EncodeTable) {
  // 123456 is 0x0001E240, and a 6-byte field gets two zero bytes behind it. Hex text must supply
  // enough digits: "0x12" cannot fill 2 bytes. Type 4 puts two blanks in front, so seven letters
  // take 18 of 20 bytes while ten would need 24. Type 7 may fill its field completely, with no
  // zero at the end.
  const EncodeCase cases[] = {
      {0, S, "anything", 3, Bytes{0, 0, 0}},
      {2, T, "258", 2, Bytes{0x01, 0x02}},
      {2, S, "513", 2, Bytes{0x01, 0x02}},
      {2, T, "123456", 4, Bytes{0x00, 0x01, 0xE2, 0x40}},
      {2, S, "123456", 6, Bytes{0x40, 0xE2, 0x01, 0x00, 0, 0}},
      {2, S, "70000", 2, Bytes{0, 0}},  // not a 16-bit number: 0
      {2, S, "x", 4, Bytes{0, 0, 0, 0}},
      {2, S, "1", 1, std::nullopt},
      {1, T, "0x1234", 2, Bytes{0x12, 0x34}},
      {1, T, "0x12345678", 4, Bytes{0x12, 0x34, 0x56, 0x78}},
      {1, T, "0x1234zz", 3, Bytes{0x12, 0x34, 0x00}},  // stops at the first bad pair
      {1, T, "0x12", 2, std::nullopt},
      {1, S, "0x1234", 2, Bytes{0x34, 0x12}},
      {1, S, "0x123456", 3, Bytes{0x56, 0x34, 0x12}},
      {1, S, "0x12", 2, std::nullopt},
      {3, T, "0x0001", 2, Bytes{0x00, 0x01}},
      {3, T, "0x0000", 2, Bytes{0x00, 0x00}},
      {3, S, "0x0001", 2, Bytes{0x01, 0x00}},
      {3, S, "on", 2, Bytes{0x00, 0x00}},
      {4, T, "ABCDEFG", 20,
       Bytes{0x00, 0x20, 0x00, 0x20, 0, 'A', 0, 'B', 0, 'C', 0, 'D', 0, 'E', 0, 'F', 0, 'G', 0, 0}},
      {4, S, "AB", 10, Bytes{0x20, 0x00, 0x20, 0x00, 'A', 0, 'B', 0, 0, 0}},
      {4, T, "ABCDEFGHIJ", 20, std::nullopt},  // would be cut: refused
      {4, S, "\xC0\xAF", 10, std::nullopt},  // over-long '/': refused
      {4, S, "\xC3", 10, std::nullopt},      // cut-off sequence
      {7, S, "ab", 4, Bytes{'a', 'b', 0, 0}},
      {7, S, "abcd", 4, Bytes{'a', 'b', 'c', 'd'}},
      {7, S, "abcde", 4, std::nullopt},
      {6, S, "AQID", 3, Bytes{0x01, 0x02, 0x03}},
      {6, T, "AQID", 2, Bytes{0x02, 0x01}},
      {6, S, "AQ", 3, Bytes{0x01, 0x00, 0x00}},
      {6, S, "AQID", 4, std::nullopt},
      {6, S, "!!!!", 3, std::nullopt},
      {5, S, "1", 2, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lv_device::encodeRandomAccessValue(c.uiType, c.form, c.text, c.nbBytes), c.bytes)
        << "UI type " << c.uiType << (c.form == T ? " T " : " S ") << c.text;
  }
}

TEST(RandomAccessCodec, ValuesRoundTrip) {
  struct Case { std::uint16_t uiType; std::uint16_t nbBytes; std::string text; };
  // 4000000000 lies above the signed 32-bit range, so the number has to be handled as unsigned.
  // The euro sign is three bytes in UTF-8 but one 16-bit unit on the wire: the text takes 2 + 10
  // units, 24 of its 32 bytes.
  const Case cases[] = {{1, 4, "0xdeadbeef"}, {1, 6, "0x0102030405aa"}, {2, 2, "65535"},
                        {2, 4, "4000000000"}, {3, 2, "0x0001"}, {3, 4, "0x0000"},
                        {4, 32, "Panel \xE2\x82\xAC 12"}, {6, 6, "AQIDBAUG"}, {7, 16, "LV-0042"}};
  for (const auto form : {T, S}) {
    for (const auto& c : cases) {
      const auto bytes = lv_device::encodeRandomAccessValue(c.uiType, form, c.text, c.nbBytes);
      ASSERT_TRUE(bytes) << c.text;
      // The present text is empty here, so a match must come from the decoded bytes.
      EXPECT_EQ(lv_device::decodeRandomAccessValue(c.uiType, form, *bytes, ""), c.text);
    }
  }
}

TEST(RandomAccessParameter, ValueChangeClearsUpToDate) {
  lv_device::RandomAccessParameter p("Serial Number", "d", "Identification", "", 0x100, 7, 16, "A");
  EXPECT_FALSE(p.UpToDate());
  p.set_UpToDate(true);
  // Setting the value it already has leaves the flag alone; only a different value clears it.
  p.set_Value("A");
  EXPECT_TRUE(p.UpToDate());
  p.set_Value("B");
  EXPECT_FALSE(p.UpToDate());
  EXPECT_FALSE(p.isRegister());
  EXPECT_EQ(lv_device::randomAccessForm("R"), T);
  EXPECT_EQ(lv_device::randomAccessForm("S"), S);
  EXPECT_EQ(lv_device::randomAccessForm("U"), std::nullopt);
}

}  // namespace
