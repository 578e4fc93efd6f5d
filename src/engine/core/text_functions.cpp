#include "engine/core/text_functions.h"

#include <algorithm>

#include "platform/paths.h"

namespace testprogram {
namespace {

// When allHex is false the walk stopped early, so wrapped holds only the digits before the bad
// character.
struct HexScan {
  bool allHex = true;
  bool overflow = false;  // more than eight significant digits
  std::uint32_t wrapped = 0;
};

// The one walk over hexadecimal digits behind both readings.
HexScan scanHex(std::string_view digits) {
  HexScan scan;
  int significant = 0;
  for (const char c : digits) {
    const std::uint8_t d = Hex2Int(c);
    if (d == 255) {
      scan.allHex = false;
      return scan;
    }
    // Leading zeros do not count: "000000001" has one significant digit, while "100000000" has
    // nine, sets overflow and wraps to 0.
    if (significant > 0 || d != 0) ++significant;
    if (significant > 8) scan.overflow = true;
    scan.wrapped = (scan.wrapped << 4) | d;
  }
  return scan;
}

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one UTF-8 sequence at `pos` and moves past it; an invalid or cut-off
// sequence gives kInvalid and moves past its first byte only.
char32_t decodeUtf8(std::string_view s, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int length = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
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
  if (pos + static_cast<std::size_t>(length) > s.size()) {
    ++pos;
    return kInvalid;
  }
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kInvalid;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kInvalid;
  }
  pos += static_cast<std::size_t>(length);
  return cp;
}

// `s` with every byte outside a valid UTF-8 sequence replaced by `substitute`.
std::string replaceInvalidUtf8(std::string_view s, std::string_view substitute) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t start = pos;
    if (decodeUtf8(s, pos) == kInvalid) {
      out += substitute;
    } else {
      out.append(s.substr(start, pos - start));
    }
  }
  return out;
}

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::uint8_t Hex2Int(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return 255;
}

std::optional<std::uint32_t> parseHex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  const HexScan scan = scanHex(digits);
  if (!scan.allHex || scan.overflow) return std::nullopt;
  return scan.wrapped;
}

std::uint32_t HexStr2Int(std::string_view s) {
  const HexScan scan = scanHex(s);
  return scan.allHex ? scan.wrapped : kHexFailure;
}

std::uint32_t HexStr0x2Int(std::string_view text) {
  if (text.find_first_of("xX") != std::string_view::npos) {
    // "0x1F" leaves "1F", which reads as 31. The minimum covers a text of just "x".
    text.remove_prefix(std::min<std::size_t>(2, text.size()));
  }
  return HexStr2Int(TextToAnsi(text));
}

std::string GetCurrentPath() {
  std::string folder = platform::programFolder().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string AppendCurrentPath(std::string_view name) {
  std::string mapped = platform::fromWindowsName(name);
  if (mapped.find('/') != std::string::npos) return mapped;
  std::string folder = GetCurrentPath();
  // A root folder already ends in '/', which must not be doubled.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + mapped;
}

bool IsDigital(std::string_view text) { return std::all_of(text.begin(), text.end(), isDecimalDigit); }

bool IsDouble(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (isDecimalDigit(c) || c == '.' || (c == '-' && i == 0)) continue;
    return false;
  }
  return true;
}

std::string TextToAnsi(std::string_view text) { return replaceInvalidUtf8(text, "?"); }

std::u16string TextToWideBuffer(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = decodeUtf8(text, pos);
    if (cp == kInvalid) cp = 0xFFFD;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string AnsiToText(std::string_view narrow) {
  // These three bytes are U+FFFD in UTF-8.
  return replaceInvalidUtf8(narrow, "\xEF\xBF\xBD");
}

}  // namespace testprogram
