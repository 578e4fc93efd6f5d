#include "engine_core/text_functions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/paths.h"

using namespace testprogram;

namespace {

TEST(Hex2Int, DigitsAndLettersOfBothCases) {
  const std::string_view hex = "0123456789abcdef";
  for (std::size_t i = 0; i < hex.size(); ++i) {
    EXPECT_EQ(Hex2Int(hex[i]), i);
    // 'c' - 'a' + 'A' gives 'C'; the digits sort below 'a' and stay as they are.
    const char upper = static_cast<char>(hex[i] >= 'a' ? hex[i] - 'a' + 'A' : hex[i]);
    EXPECT_EQ(Hex2Int(upper), i);
  }
  // Includes the direct neighbours of the accepted ranges, such as '/' before '0', ':' after '9',
  // '@' before 'A' and 'G' after 'F'.
  static constexpr char kOthers[] = "gG xX-+/:@`\0\x80\xFF";
  // The length comes from sizeof because a view made from the pointer alone would end at the
  // embedded zero and leave 0x80 and 0xFF untested.
  for (const char c : std::string_view(kOthers, sizeof kOthers - 1)) {
    EXPECT_EQ(Hex2Int(c), 255) << +c;
  }
}

struct HexCase {
  std::string_view text;
  std::uint32_t legacy;                 // HexStr2Int
  std::optional<std::uint32_t> strict;  // parseHex
};

// The legacy reading keeps the low 32 bits, so 1FFFFFFFF ends as FFFFFFFF, which equals
// kHexFailure although its digits are valid. Empty text is 0 there but no value in the strict
// reading.
const HexCase kHexCases[] = {
    {"", 0, std::nullopt},
    {"0", 0, 0},
    {"ff", 255, 255},
    {"FF", 255, 255},
    {"1A2b", 0x1A2B, 0x1A2B},
    {"FFFFFFFF", kHexFailure, 0xFFFFFFFF},  // a real FFFFFFFF: only parseHex tells
    {"DEADBEEF", 0xDEADBEEF, 0xDEADBEEF},
    {"00000000012", 0x12, 0x12},             // leading zeros do not overflow
    {"123456789", 0x23456789, std::nullopt},  // nine digits: the last eight, or too big
    {"1FFFFFFFF", kHexFailure, std::nullopt},
    {" 1", kHexFailure, std::nullopt},
    {"1 ", kHexFailure, std::nullopt},
    {"0x10", kHexFailure, std::nullopt},
    {"12G", kHexFailure, std::nullopt},
    {"-1", kHexFailure, std::nullopt},
    {"1\xC3\xA9", kHexFailure, std::nullopt},
};

TEST(HexText, LegacyAndStrictReadings) {
  for (const auto& c : kHexCases) {
    EXPECT_EQ(HexStr2Int(c.text), c.legacy) << '"' << c.text << '"';
    EXPECT_EQ(parseHex(c.text), c.strict) << '"' << c.text << '"';
  }
}

// The rows fit one rule: an x or X anywhere drops the first two characters and the rest is read as
// hexadecimal. So 1x23 leaves 23, and a lone x leaves empty text, which reads as 0.
TEST(HexText, PrefixedForm) {
  const struct {
    std::string_view text;
    std::uint32_t value;
  } cases[] = {
      {"0x1A", 26},  {"0X1A", 26},       {"1A", 26},   {"12", 0x12},
      {"0X10", 16},  {"", 0},            {"0x", 0},    {"x", 0},
      {"X", 0},      {"1x23", 0x23},     {"ab12x", kHexFailure},  // "12x": the x stays
      {"0x1G", kHexFailure},            {"0x 1", kHexFailure},
      {"0xFFFFFFFF", kHexFailure},      {"0x\xC3\xA9", kHexFailure},
      {"0x\xFF", kHexFailure},  // an invalid byte is substituted, never read as a digit
  };
  for (const auto& c : cases) EXPECT_EQ(HexStr0x2Int(c.text), c.value) << '"' << c.text << '"';
}

class ProgramFolder : public ::testing::Test {
 protected:
  // The trailing slash is deliberate input: the results below must neither keep it in
  // GetCurrentPath nor double it in a joined path.
  void SetUp() override { platform::setProgramFolderForTesting("/opt/station/"); }
  void TearDown() override { platform::setProgramFolderForTesting(std::nullopt); }
};

TEST_F(ProgramFolder, GetCurrentPathHasNoTrailingSeparator) {
  EXPECT_EQ(GetCurrentPath(), "/opt/station");
}

TEST_F(ProgramFolder, AppendCurrentPathPlacesPlainNamesInTheProgramFolder) {
  const struct {
    std::string_view name;
    std::string_view path;
  } cases[] = {
      {"a.bin", "/opt/station/a.bin"},
      {"C:a.bin", "/opt/station/C:a.bin"},  // a drive colon without a separator
      {"", "/opt/station/"},
      {"sub\\a.bin", "sub/a.bin"},          // a separator: kept, relative to the working folder
      {"\\fw\\a.bin", "/fw/a.bin"},
      {"C:\\a.bin", "C:/a.bin"},            // no drive here: mapped, stays relative
      {"/var/lib/a.bin", "/var/lib/a.bin"},  // absolute
      {"sub/a.bin", "sub/a.bin"},
  };
  for (const auto& c : cases) EXPECT_EQ(AppendCurrentPath(c.name), c.path) << '"' << c.name << '"';
}

TEST_F(ProgramFolder, ResolveItemPathFollowsTheItemsRule) {
  const struct {
    std::string_view name;
    std::string_view path;
  } cases[] = {
      {"0", "/opt/station/0"},                   // the default parameter names a file "0"
      {"fw.bin", "/opt/station/fw.bin"},
      {"\\fw\\main.bin", "/opt/station/fw/main.bin"},  // below the program folder
      {"fw\\main.bin", "/opt/station/fw/main.bin"},      // relative: below the folder too
      {"C:\\fw\\main.bin", "C:/fw/main.bin"},          // a drive: used unchanged
      {"c:\\fw\\main.bin", "c:/fw/main.bin"},
      {"C:main.bin", "/opt/station/C:main.bin"},
      // A colon elsewhere is part of a name (legal here), never a drive.
      {"\\sub\\fw:v2.bin", "/opt/station/sub/fw:v2.bin"},
      {"\\a:\\fw.bin", "/opt/station/a:/fw.bin"},
      {"sub:x\\fw.bin", "/opt/station/sub:x/fw.bin"},
      {"1:\\fw.bin", "/opt/station/1:/fw.bin"},
      {"fw:v2.bin", "/opt/station/fw:v2.bin"},
      {"sub/a.bin", "/opt/station/sub/a.bin"},
      {"/var/lib/a.bin", "/var/lib/a.bin"},      // written absolute on this station
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveItemPath(c.name), c.path) << '"' << c.name << '"';
}

TEST(DriveLetter, IsOneLetterAndAColonAtTheStart) {
  const struct {
    std::string_view name;
    bool drive;
  } cases[] = {
      {"C:\\a.bin", true}, {"c:", true},           {"Z:a.bin", true},   {"C", false},
      {"", false},          {"1:\\a.bin", false},  {":\\a.bin", false}, {"\\C:\\a", false},
      {"CD:\\a", false},   {"\\sub\\fw:v2.bin", false}, {"\xC3\x84:\\a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasDriveLetter(c.name), c.drive) << '"' << c.name << '"';
}

// Both checks only look for characters that do not belong, so empty text passes both. IsDouble
// takes one leading minus and any number of dots, so a pass does not prove that the text converts
// to a number.
TEST(DigitChecks, IsDigitalAndIsDouble) {
  const struct {
    std::string_view text;
    bool digital;
    bool isDouble;
  } cases[] = {
      {"", true, true},        {"0123456789", true, true}, {"12a", false, false},
      {"-1.5", false, true},   {"-.5", false, true},       {"1.2.3", false, true},
      {"-", false, true},      {".", false, true},         {"5-", false, false},
      {"--1", false, false},   {"+1", false, false},       {"1e5", false, false},
      {"1,5", false, false},   {" 1", false, false},       {"1 ", false, false},
      {"\xD9\xA3", false, false},  // an Arabic-Indic digit is not 0-9
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsDigital(c.text), c.digital) << '"' << c.text << '"';
    EXPECT_EQ(IsDouble(c.text), c.isDouble) << '"' << c.text << '"';
  }
}

TEST(TextConversions, InvalidBytesAreSubstitutedAndValidTextPassesUnchanged) {
  // The literal is split before the e because a hexadecimal escape would otherwise take that
  // letter as a further digit.
  const std::string valid = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80";
  EXPECT_EQ(TextToAnsi(valid), valid);
  EXPECT_EQ(AnsiToText(valid), valid);
  // A lone continuation byte, a cut-off sequence, an overlong slash and a surrogate.
  const std::string broken = "a\x80" "b\xC3" "c\xC0\xAF" "d\xED\xA0\x80";
  // One question mark stands for each invalid byte, not for each sequence: two for C0 AF, three
  // for ED A0 80.
  EXPECT_EQ(TextToAnsi(broken), "a?b?c??d???");
  EXPECT_EQ(AnsiToText("x\xFFy"), "x\xEF\xBF\xBDy");
}

TEST(TextConversions, WideBufferIsUtf16AndZeroTerminated) {
  const std::u16string wide = TextToWideBuffer("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF");
  // The four-byte character U+1F600 becomes the surrogate pair D83D DE00, and the stray FF byte
  // becomes U+FFFD.
  EXPECT_EQ(wide, (std::u16string{u'A', 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0xFFFD}));
  EXPECT_EQ(wide.c_str()[wide.size()], u'\0');
}

// The second argument is a minimum width: 0x12345 at width 4 keeps its five digits, while 0xA10B02
// at width 8 gains two zeros.
TEST(HexText, UpperCaseWithLeadingZeros) {
  EXPECT_EQ(UpperHex(0xB, 1), "B");
  EXPECT_EQ(UpperHex(0xAD34, 4), "AD34");
  EXPECT_EQ(UpperHex(0x0B48, 4), "0B48");
  EXPECT_EQ(UpperHex(0x12345, 4), "12345");
  EXPECT_EQ(UpperHex(0xA10B02, 8), "00A10B02");
  EXPECT_EQ(UpperHex(0xFFFFFFFF, 8), "FFFFFFFF");
}

}  // namespace
