/*
 * Turns text into numbers and back, places file names in the program folder, and converts
 * encodings, with free functions that keep no state. The hexadecimal readers share one digit
 * lookup but treat overflow and bad input differently. The path functions first map Windows
 * separators and then decide whether the program folder goes in front. The text conversions walk
 * the input one UTF-8 sequence at a time and swap invalid bytes for a substitute.
 */
#include "engine_core/text_functions.h"

#include <algorithm>
#include <cstdio>

#include "platform/number_text.h"
#include "platform/paths.h"
#include "platform/utf8.h"

namespace testprogram {
namespace {


// `s` with every byte outside a valid UTF-8 sequence replaced by `substitute`.
std::string replaceInvalidUtf8(std::string_view s, std::string_view substitute) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t start = pos;
    // The loop relies on decodeOne moving pos forward even for an invalid byte; otherwise it would
    // never end.
    if (platform::utf8::decodeOne(s, pos) == platform::utf8::kInvalid) {
      out += substitute;
    } else {
      out.append(s.substr(start, pos - start));
    }
  }
  return out;
}

}  // namespace

std::uint8_t Hex2Int(char c) { return platform::hexDigitValue(c).value_or(255); }

std::optional<std::uint32_t> parseHex(std::string_view digits) {
  return platform::parseNumber<std::uint32_t>(digits, 16);
}

std::uint32_t HexStr2Int(std::string_view s) {
  // Digits beyond the eighth push the first ones out, as a 32-bit register does.
  std::uint32_t wrapped = 0;
  for (const char c : s) {
    const std::optional<std::uint8_t> d = platform::hexDigitValue(c);
    if (!d) return kHexFailure;
    // Each digit shifts the earlier ones up by four bits, so "123456789" ends as 0x23456789.
    wrapped = (wrapped << 4) | *d;
  }
  return wrapped;
}

std::uint32_t HexStr0x2Int(std::string_view text) {
  if (text.find_first_of("xX") != std::string_view::npos) {
    // The min covers a lone "x": one character is removed, and the empty rest reads as 0.
    text.remove_prefix(std::min<std::size_t>(2, text.size()));
  }
  return HexStr2Int(TextToAnsi(text));
}

std::string UpperHex(std::uint32_t value, int minDigits) {
  char text[16];
  // With the width held to 1..8, the text and its terminator fit the buffer. UpperHex(0x1F, 4)
  // gives "001F", and a minDigits of 20 counts as 8.
  std::snprintf(text, sizeof text, "%0*X", std::clamp(minDigits, 1, 8), static_cast<unsigned>(value));
  return text;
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
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + mapped;
}

bool HasDriveLetter(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return false;
  const char letter = name[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

std::string ResolveItemPath(std::string_view name) {
  std::string mapped = platform::fromWindowsName(name);
  // Tests the name as given, because after mapping a leading '\' could not be told from a leading
  // '/'.
  if (name.starts_with('/')) return mapped;
  if (HasDriveLetter(name) && mapped.find('/') != std::string::npos) return mapped;
  // "fw\a.bin" and "\fw\a.bin" both lie in the folder's sub-folder fw.
  const std::size_t first = mapped.find_first_not_of('/');
  mapped.erase(0, first == std::string::npos ? mapped.size() : first);
  return GetCurrentPath() + "/" + mapped;
}

bool IsDigital(std::string_view text) { return std::all_of(text.begin(), text.end(), platform::isDecimalDigit); }

bool IsDouble(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (platform::isDecimalDigit(c) || c == '.' || (c == '-' && i == 0)) continue;
    return false;
  }
  return true;
}

std::string TextToAnsi(std::string_view text) { return replaceInvalidUtf8(text, "?"); }

std::u16string TextToWideBuffer(std::string_view text) {
  std::u16string out;
  // The byte count is enough: a UTF-8 sequence never needs more 16-bit units than it has bytes.
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = platform::utf8::decodeOne(text, pos);
    platform::utf8::appendUtf16(out, cp == platform::utf8::kInvalid ? U'\uFFFD' : cp);
  }
  return out;
}

std::string AnsiToText(std::string_view narrow) {
  return replaceInvalidUtf8(narrow, "\xEF\xBF\xBD");
}

}  // namespace testprogram
