#pragma once
// Small text helpers shared across the station: hexadecimal text, file names
// placed in the program folder, digit checks, and the conversions between the
// station's text (UTF-8) and the narrow and 16-bit forms other code needs.
// Numbers are read in the C locale: only the ASCII digits count.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace testprogram {

// The answer of HexStr2Int and HexStr0x2Int for text that is not hexadecimal.
inline constexpr std::uint32_t kHexFailure = 0xFFFFFFFFU;

// 0..15 for 0-9, a-f, A-F; 255 for any other character.
std::uint8_t Hex2Int(char c);

// The strict reading of hexadecimal digits (no prefix, no blanks): nullopt for an
// empty text, any other character, or a value above 32 bits (leading zeros are fine).
std::optional<std::uint32_t> parseHex(std::string_view digits);

// The legacy reading: 0 for an empty text, kHexFailure when any character is not a
// hexadecimal digit, otherwise the value of the last eight digits (32-bit wrap).
// A text that really holds FFFFFFFF gives kHexFailure too; use parseHex to tell.
std::uint32_t HexStr2Int(std::string_view s);

// HexStr2Int of the text after a two-character prefix, which is dropped whenever
// the text holds an x or X anywhere ("1x23" reads as 23 hex).
std::uint32_t HexStr0x2Int(std::string_view text);

// `value` in upper-case hexadecimal, at least `minDigits` digits (leading zeros).
std::string UpperHex(std::uint32_t value, int minDigits);

// The program folder, without a trailing separator.
std::string GetCurrentPath();

// True when the name begins with a Windows drive: one ASCII letter and a colon
// ("C:\\x", "C:x"). A colon anywhere else is part of a name, legal on this system.
bool HasDriveLetter(std::string_view name);

// A file name from settings or item parameters, Windows separators mapped: a name
// that holds a separator ('\' or '/') is returned (mapped) as it is: absolute when
// it begins with '/', else relative to the working folder; a drive-colon name such
// as "C:\x" has no drive here and so stays relative. Any other name, "C:a.bin" too,
// is placed in the program folder.
std::string AppendCurrentPath(std::string_view name);

// The items' rule for a file named in their settings (firmware, parameter file,
// image tool), Windows separators mapped: a name that begins with '/' is absolute;
// a drive name with a separator ("C:\fw\a.bin") is used as it stands; any other
// name, with or without a leading '\', lies in the program folder ("C:a.bin" and
// "\sub\fw:v2.bin" too).
std::string ResolveItemPath(std::string_view name);

// True when every character is 0-9 (also for an empty text).
bool IsDigital(std::string_view text);

// True when every character is 0-9 or '.', or a '-' in the first place (also for an
// empty text). Characters only: "1.2.3" and "-" pass, "+1", "1e5", "1,5" do not.
bool IsDouble(std::string_view text);

// The narrow string in the system code page, which is UTF-8 here; a byte that is
// not part of a valid UTF-8 sequence becomes the substitute character '?'.
std::string TextToAnsi(std::string_view text);

// The text as 16-bit characters (UTF-16). The string owns its buffer, which is
// zero-terminated (c_str()).
std::u16string TextToWideBuffer(std::string_view text);

// The text of a narrow string in the system code page (UTF-8); a byte that is not
// part of a valid sequence becomes U+FFFD.
std::string AnsiToText(std::string_view narrow);

}  // namespace testprogram
