/*
 * Feeds well-formed and malformed byte sequences to the UTF-8 decoder. The table test checks that
 * a whole text either converts or is refused as a whole, and the last test follows the position
 * decodeOne leaves behind.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace {

using platform::utf8::toUtf16;

struct Utf8Case {
  const char* name;
  std::string_view text;
  std::optional<std::u16string> units;
};

// The pair is worked out from U+1F600: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give
// 0xD83D and lower ten bits 0x200 give 0xDE00.
const Utf8Case kCases[] = {
    {"empty", "", u""},
    {"ascii", "Ab1", u"Ab1"},
    {"two bytes", "\xC3\xA9", u"\u00E9"},
    {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
    {"four bytes become a surrogate pair", "\xF0\x9F\x98\x80", std::u16string{0xD83D, 0xDE00}},
    {"cut-off sequence", "a\xC3", std::nullopt},
    {"stray continuation byte", "\x80", std::nullopt},
    {"lead byte without continuation", "\xC3" "A", std::nullopt},
    {"over-long two-byte slash", "\xC0\xAF", std::nullopt},
    {"over-long three-byte form", "\xE0\x80\xAF", std::nullopt},
    {"over-long four-byte form", "\xF0\x82\x82\xAC", std::nullopt},
    {"encoded surrogate", "\xED\xA0\x80", std::nullopt},
    {"above U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
    {"five-byte lead", "\xF8\x88\x80\x80\x80", std::nullopt},
};

TEST(Utf8, ToUtf16AcceptsWellFormedTextAndRefusesEveryMalformedSequence) {
  for (const Utf8Case& c : kCases) {
    EXPECT_EQ(toUtf16(c.text), c.units) << c.name;
  }
}

TEST(Utf8, DecodeOneStepsOverOnlyTheFirstByteOfARefusedSequence) {
  // The literal is split because a hex escape would otherwise swallow the letter a as another
  // digit.
  const std::string_view text = "\xC0\xAF" "a";
  std::size_t pos = 0;
  EXPECT_EQ(platform::utf8::decodeOne(text, pos), platform::utf8::kInvalid);
  EXPECT_EQ(pos, 1u);
  EXPECT_EQ(platform::utf8::decodeOne(text, pos), platform::utf8::kInvalid);
  EXPECT_EQ(pos, 2u);
  EXPECT_EQ(platform::utf8::decodeOne(text, pos), U'a');
  EXPECT_EQ(pos, 3u);
}

}  // namespace
