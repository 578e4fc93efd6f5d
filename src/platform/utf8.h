#pragma once
// The one strict UTF-8 reader behind every conversion the station makes from its
// text (UTF-8) to 16-bit units for a controller or a legacy interface. Strict:
// a cut-off sequence, a stray continuation byte, an over-long form, a surrogate
// and anything above U+10FFFF are all refused, so no two spellings of one
// character reach a device.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::utf8 {

// What decodeOne gives for a sequence it refuses.
inline constexpr char32_t kInvalid = 0xFFFFFFFF;

// The code point of the sequence at `pos`, moving past it; a refused sequence
// gives kInvalid and moves past its first byte only, so a caller can substitute
// and go on. `pos` must be before the end of `text`.
char32_t decodeOne(std::string_view text, std::size_t& pos);

// The code point as one or two UTF-16 units (a surrogate pair above U+FFFF).
void appendUtf16(std::u16string& out, char32_t codePoint);

// The whole text as UTF-16 units; nullopt when any sequence in it is refused.
std::optional<std::u16string> toUtf16(std::string_view text);

}  // namespace platform::utf8
