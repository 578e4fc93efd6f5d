/*
 * Checks the hex, cipher, digest, base64 and random helpers of platform::crypto against answers
 * worked out by openssl and against each other. Inputs written as hex or plain text pass through
 * hex() and text() into Bytes, and results are compared as lower-case hex or as Bytes. A table
 * drives one parameterised cipher test in both directions; the other cipher tests cover wrong
 * keys, bad sizes and the lengths around a block. A fallible call hands back a result holding
 * either a value or an error text, so the failure tests look at the text as well.
 */
#include "platform/crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crypto = platform::crypto;

namespace {

// A malformed literal is recorded as a failure but yields empty Bytes, because a function that
// returns a value cannot use ASSERT. The calling test then runs on with an empty input, so its
// later failures may only be consequences.
crypto::Bytes hex(std::string_view text) {
  auto bytes = crypto::fromHex(text);
  EXPECT_TRUE(bytes.has_value()) << text;
  return bytes.value_or(crypto::Bytes{});
}

crypto::Bytes text(std::string_view s) { return crypto::Bytes(s.begin(), s.end()); }

// The expected cipher texts were made with the openssl command line, e.g.
//   printf 'Now is the time for all ' | openssl enc -des-cbc -provider legacy
//     -provider default -K 133457799BBCDFF1 -iv 0102030405060708 | xxd -p
//   printf 'The quick brown fox' | openssl enc -des-ede-cbc
//     -K 0123456789ABCDEFFEDCBA9876543210 -iv 1122334455667788 | xxd -p
struct CipherCase {
  const char* name;
  // Picks the pair of functions under test and must agree with the key: 16 hex digits (8 bytes)
  // for false, 32 (16 bytes) for true.
  bool tripleDes;
  const char* key;
  const char* iv;  // 10 bytes where the station hands its vectors; only 8 take effect
  const char* plain;
  const char* cipher;
};

// Padding adds 1 to 8 bytes, so the 24-byte plain text becomes 32 bytes of cipher, the 19-byte one
// 24, and an empty one a single 8-byte block.
const CipherCase kCipherCases[] = {
    {"DesWholeBlocksGetAFullPaddingBlock", false, "133457799BBCDFF1", "0102030405060708AABB",
     "Now is the time for all ",
     "235b8d7d8652c9b7c94c06eb247a426c2e05ee581b2eaabe14aeb3564710479c"},
    {"DesEmptyPlainIsOnePaddingBlock", false, "133457799BBCDFF1", "0102030405060708",
     "", "a0d8b26cf43c3332"},
    {"TripleDesPartialBlock", true, "0123456789ABCDEFFEDCBA9876543210", "1122334455667788CCDD",
     "The quick brown fox", "7ed09a95778f634313eff6d8ce163e2a922d7fb2f948df6a"},
    {"TripleDesEmptyPlain", true, "0123456789ABCDEFFEDCBA9876543210", "1122334455667788",
     "", "583b10f7fb64a9e9"},
};

class CipherKnownAnswer : public ::testing::TestWithParam<CipherCase> {};

// Decryption starts from the table's cipher text, not from the encryption just made. Two errors
// that cancel each other in a round trip would therefore still show here.
TEST_P(CipherKnownAnswer, EncryptsToTheOpenSslAnswerAndBack) {
  const CipherCase& c = GetParam();
  const auto key = hex(c.key);
  const auto iv = hex(c.iv);
  const auto plain = text(c.plain);
  const auto enc = c.tripleDes ? crypto::tripleDesCbcEncrypt(key, iv, plain)
                               : crypto::desCbcEncrypt(key, iv, plain);
  ASSERT_TRUE(enc.ok()) << enc.error();
  EXPECT_EQ(crypto::toHex(enc.value()), c.cipher);

  const auto dec = c.tripleDes ? crypto::tripleDesCbcDecrypt(key, iv, hex(c.cipher))
                               : crypto::desCbcDecrypt(key, iv, hex(c.cipher));
  ASSERT_TRUE(dec.ok()) << dec.error();
  EXPECT_EQ(dec.value(), plain);
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CipherCase. Without it a failing case is printed as raw bytes.
void PrintTo(const CipherCase& c, std::ostream* out) { *out << c.name; }

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Vectors, CipherKnownAnswer, ::testing::ValuesIn(kCipherCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cipher, WrongKeyIsACleanFailure) {
  // Checked with openssl beforehand: these keys give a bad padding on these texts.
  const auto des = crypto::desCbcDecrypt(
      hex("233457799BBCDFF1"), hex("0102030405060708"),
      hex("235b8d7d8652c9b7c94c06eb247a426c2e05ee581b2eaabe14aeb3564710479c"));
  EXPECT_FALSE(des.ok());
  EXPECT_NE(des.error().find("bad padding"), std::string::npos) << des.error();

  // Only the first key byte differs from the table's, 0x21 against 0x01. A wrong key can by chance
  // decrypt to a valid padding, so a new key or text here needs its own check first.
  const auto tdes = crypto::tripleDesCbcDecrypt(
      hex("2123456789ABCDEFFEDCBA9876543210"), hex("1122334455667788"),
      hex("7ed09a95778f634313eff6d8ce163e2a922d7fb2f948df6a"));
  EXPECT_FALSE(tdes.ok());
  EXPECT_FALSE(tdes.error().empty());
}

TEST(Cipher, RefusesBadSizesWithAReason) {
  const auto key8 = hex("133457799BBCDFF1");
  const auto key16 = hex("0123456789ABCDEFFEDCBA9876543210");
  const auto iv = hex("0102030405060708");
  // This is the table's cipher text of an empty plain under key8 and iv, so the 7-byte cut below
  // fails for its length alone.
  const auto block = hex("a0d8b26cf43c3332");

  EXPECT_FALSE(crypto::desCbcEncrypt(key16, iv, block).ok());           // key too long
  EXPECT_FALSE(crypto::tripleDesCbcEncrypt(key8, iv, block).ok());      // key too short
  EXPECT_FALSE(crypto::desCbcEncrypt(key8, hex("01020304"), block).ok());  // short vector
  const auto cut = crypto::desCbcDecrypt(key8, iv, std::span(block).first(7));
  EXPECT_FALSE(cut.ok());
  EXPECT_NE(cut.error().find("8-byte blocks"), std::string::npos) << cut.error();
  // Even an empty plain text encrypts to one block, so no cipher text can be empty.
  EXPECT_FALSE(crypto::tripleDesCbcDecrypt(key16, iv, crypto::Bytes{}).ok());
}

// Runs over 0 to 33 bytes, which crosses four block boundaries. A multiple of 8 gains a whole
// block: 7 bytes give 8, 8 give 16 and 33 give 40.
TEST(Cipher, RoundTripsEveryLengthAroundABlock) {
  const auto key8 = hex("5ea1c0ffee15600d");
  const auto key16 = hex("00112233445566778899aabbccddeeff");
  const auto iv = hex("0f1e2d3c4b5a6978");
  for (std::size_t n = 0; n <= 33; ++n) {
    crypto::Bytes plain(n);
    // The cast keeps the low eight bits: for n = 33 and i = 32 the sum 1217 is stored as 193.
    for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<std::uint8_t>(i * 37 + n);
    const auto des = crypto::desCbcEncrypt(key8, iv, plain);
    ASSERT_TRUE(des.ok());
    EXPECT_EQ(des.value().size(), 8 * (n / 8 + 1)) << n;
    EXPECT_EQ(crypto::desCbcDecrypt(key8, iv, des.value()).value(), plain) << n;
    const auto tdes = crypto::tripleDesCbcEncrypt(key16, iv, plain);
    ASSERT_TRUE(tdes.ok());
    EXPECT_EQ(crypto::tripleDesCbcDecrypt(key16, iv, tdes.value()).value(), plain) << n;
  }
}

TEST(Sha1, KnownDigests) {
  // printf 'abc' | openssl sha1 ; printf '' | openssl sha1
  EXPECT_EQ(crypto::toHex(crypto::sha1(text("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(crypto::toHex(crypto::sha1({})), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

// The three non-empty inputs cover each possible tail: 16 bytes end in two padding signs, 2 bytes
// in one, 3 bytes in none.
TEST(Base64, KnownEncodingsAndBack) {
  // printf ... | openssl base64
  const struct {
    crypto::Bytes data;
    const char* encoded;
  } cases[] = {
      {text("Lumivane Station"), "THVtaXZhbmUgU3RhdGlvbg=="},
      {text("ab"), "YWI="},
      {hex("00ff10"), "AP8Q"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crypto::base64Encode(c.data), c.encoded);
    const auto back = crypto::base64Decode(c.encoded);
    ASSERT_TRUE(back.ok()) << c.encoded << ": " << back.error();
    EXPECT_EQ(back.value(), c.data) << c.encoded;
  }
  // Line breaks of either kind, between groups and at the end, are skipped and do not count as
  // damage.
  const auto wrapped = crypto::base64Decode("THVtaXZh\nbmUgU3Rh\r\ndGlvbg==\n");
  ASSERT_TRUE(wrapped.ok()) << wrapped.error();
  EXPECT_EQ(wrapped.value(), text("Lumivane Station"));
}

TEST(Base64, DamagedTextIsReportedNotEmpty) {
  // In turn: a missing padding sign, a character outside the alphabet, a lone character, junk
  // after a complete group, and data after the padding.
  for (const char* bad : {"YWJ", "YW*=", "Y", "AP8Q!!!!", "YWI=YWI"}) {
    const auto r = crypto::base64Decode(bad);
    EXPECT_FALSE(r.ok()) << bad;
    EXPECT_FALSE(r.error().empty()) << bad;
  }
}

// Two equal draws of 32 bytes are too unlikely to meet by chance, so equality would mean a
// constant or repeated source.
TEST(Random, TwoDrawsDiffer) {
  const auto a = crypto::randomBytes(32);
  const auto b = crypto::randomBytes(32);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a.value().size(), 32u);
  EXPECT_NE(a.value(), b.value());
}

TEST(Hex, RefusesOddOrNonHexText) {
  EXPECT_FALSE(crypto::fromHex("abc").has_value());
  EXPECT_FALSE(crypto::fromHex("zz").has_value());
  EXPECT_EQ(crypto::fromHex("A0ff").value(), (crypto::Bytes{0xA0, 0xFF}));
}

}  // namespace
