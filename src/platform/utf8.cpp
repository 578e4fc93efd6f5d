/*
 * Converts UTF-8 text to UTF-16 units one code point at a time: toUtf16 loops over decodeOne,
 * which moves the shared position, and passes each result to appendUtf16, dropping the whole text
 * at the first refusal.
 */
#include "platform/utf8.h"

namespace platform::utf8 {

char32_t decodeOne(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t minimum = 0;  // below it the sequence is an over-long form
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return kInvalid;
  }
  if (pos + length > text.size()) {
    ++pos;
    return kInvalid;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kInvalid;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  // Only the finished value shows these cases: E0 80 80 passes the checks above but gives 0, below
  // its minimum of 0x800.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kInvalid;
  }
  pos += length;
  return cp;
}

void appendUtf16(std::u16string& out, char32_t codePoint) {
  if (codePoint >= 0x10000) {
    // Leaves 20 bits for two halves: U+1F600 becomes 0xF600, giving 0xD83D and 0xDE00.
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(codePoint));
  }
}

std::optional<std::u16string> toUtf16(std::string_view text) {
  std::u16string out;
  // No sequence yields more units than it has bytes, so the loop never has to grow the string.
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = decodeOne(text, pos);
    if (cp == kInvalid) return std::nullopt;
    appendUtf16(out, cp);
  }
  return out;
}

}  // namespace platform::utf8
