#include "device/controller/random_access_parameter.h"

#include <algorithm>
#include <cstdio>

#include "platform/crypto.h"
#include "platform/number_text.h"
#include "platform/utf8.h"

namespace lv_device {

namespace {

constexpr std::size_t kTextPrefixBytes = 4;
// The prefix before a UTF-16 text: two blanks in the family's byte order.
constexpr std::uint8_t kBlank = 0x20;


// The whole text as a hexadecimal number, blanks around it allowed.
std::optional<std::uint32_t> wholeHex(std::string_view s) {
  return platform::parseNumber<std::uint32_t>(platform::trimBlanks(s), 16);
}

// The same; 0 when it does not parse.
std::uint32_t parseHex(std::string_view s) { return wholeHex(s).value_or(0); }

template <typename T>
T parseDecimal(std::string_view s) {
  return platform::parseNumber<T>(platform::trimBlanks(s)).value_or(0);
}

// Writes the low `width` bytes of v: 0x1234 in two bytes becomes 34 12 in little-endian form and
// 12 34 in big-endian form. The caller must provide at least `width` bytes, and width may not
// exceed 4 because v has 32 bits.
void putNumber(std::span<std::uint8_t> out, RandomAccessForm form, std::uint32_t v,
               std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    const auto b = static_cast<std::uint8_t>(v >> (8 * i));
    out[form == RandomAccessForm::LittleEndian ? i : width - 1 - i] = b;
  }
}

std::uint32_t getNumber(std::span<const std::uint8_t> in, RandomAccessForm form, std::size_t width) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const std::uint8_t b = in[form == RandomAccessForm::LittleEndian ? i : width - 1 - i];
    v |= static_cast<std::uint32_t>(b) << (8 * i);
  }
  return v;
}

// Swapping twice restores the input, so decoding and encoding share this. With an odd length the
// last byte stays where it is.
void swapPairs(std::span<std::uint8_t> bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

// Expects a code point up to 0x10FFFF that is no surrogate, which utf16ToUtf8 ensures. For example
// 0x20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string utf16ToUtf8(const std::u16string& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
      // step of i keeps the low half from being read again as a lone surrogate.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate
    }
    appendUtf8(out, cp);
  }
  return out;
}

// The most significant byte is printed first in either form, so little-endian bytes 34 12 and
// big-endian bytes 12 34 both give "0x1234". No bytes give just "0x".
std::string hexText(std::span<const std::uint8_t> bytes, RandomAccessForm form) {
  std::string text = "0x";
  char pair[3];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b =
        form == RandomAccessForm::BigEndian ? bytes[i] : bytes[bytes.size() - 1 - i];
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned>(b));
    text += pair;
  }
  return text;
}

bool encodeHex(std::string_view value, RandomAccessForm form, std::span<std::uint8_t> out) {
  const std::size_t n = out.size();
  const auto digitsAt = [&](std::size_t at, std::size_t count) -> std::optional<std::string_view> {
    if (at + count > value.size()) return std::nullopt;
    return value.substr(at, count);
  };
  if (form == RandomAccessForm::BigEndian && (n == 2 || n == 4)) {
    const auto digits = digitsAt(2, 2 * n);
    if (!digits) return false;
    putNumber(out, form, parseHex(*digits), n);
    return true;
  }
  if (form == RandomAccessForm::BigEndian) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto digits = digitsAt(2 + 2 * i, 2);
      const std::optional<std::uint32_t> v = digits ? wholeHex(*digits) : std::nullopt;
      if (!v) break;
      out[i] = static_cast<std::uint8_t>(*v);
    }
    return true;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto digits = digitsAt(2 + 2 * i, 2);
    if (!digits) return false;
    out[n - 1 - i] = static_cast<std::uint8_t>(parseHex(*digits));
  }
  return true;
}

}  // namespace

std::optional<RandomAccessForm> randomAccessForm(std::string_view typeLetter) {
  if (typeLetter == "T" || typeLetter == "R") return RandomAccessForm::BigEndian;
  if (typeLetter == "S") return RandomAccessForm::LittleEndian;
  return std::nullopt;
}

RandomAccessParameter::RandomAccessParameter(std::string name, std::string description,
                                             std::string group, std::string subGroup,
                                             std::uint32_t address, std::uint16_t uiType,
                                             std::uint16_t nbBytes, std::string value)
    : m_Name(std::move(name)),
      m_Description(std::move(description)),
      m_Group(std::move(group)),
      m_SubGroup(std::move(subGroup)),
      m_Address(address),
      m_UIType(uiType),
      m_NbBytes(nbBytes),
      m_Value(std::move(value)) {}

void RandomAccessParameter::set_Value(std::string v) {
  // The comparison must come before the move, which empties v of its text. The flag is only
  // cleared here; setting the same text again leaves it as it was.
  if (v != m_Value) m_UpToDate = false;
  m_Value = std::move(v);
}

void putRandomAccessAddress(std::span<std::uint8_t> at, RandomAccessForm form, std::uint32_t address) {
  // A span that is too short is left untouched without any signal, so callers must size their
  // buffers for the four address bytes.
  if (at.size() < 4) return;
  putNumber(at.first(4), form, address, 4);
}

std::optional<std::string> decodeRandomAccessValue(std::uint16_t uiType, RandomAccessForm form,
                                                   std::span<const std::uint8_t> bytes,
                                                   std::string_view current) {
  const bool big = form == RandomAccessForm::BigEndian;
  switch (uiType) {
    case ui_type::kNone:
      return std::string(current);
    case ui_type::kHexBytes:
      return hexText(bytes, form);
    case ui_type::kDecimal: {
      // Any length but 2 is read as a 32-bit number: 3 bytes are refused, and of 8 bytes only the
      // first four count.
      const std::size_t width = bytes.size() == 2 ? 2 : 4;
      if (bytes.size() < width) return std::nullopt;
      return std::to_string(getNumber(bytes, form, width));
    }
    case ui_type::kOnOff: {
      // The flag is the low byte of a 16-bit value, hence index 1 in big-endian form. Only the
      // value 1 reads as on.
      const std::size_t at = big ? 1 : 0;
      if (bytes.size() <= at) return std::nullopt;
      return std::string(bytes[at] == 1 ? "0x0001" : "0x0000");
    }
    case ui_type::kUtf16Text: {
      std::u16string units;
      // Starts behind the prefix and ends at a zero unit or the last whole pair; fewer than six
      // bytes give an empty text.
      for (std::size_t i = kTextPrefixBytes; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(big ? (bytes[i] << 8) | bytes[i + 1]
                                                    : bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0) break;
        units.push_back(unit);
      }
      return utf16ToUtf8(units);
    }
    case ui_type::kBase64: {
      std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
      if (big) swapPairs(copy);
      return platform::crypto::base64Encode(copy);
    }
    case ui_type::kAsciiText: {
      // The written text is padded with zeros; they are not part of it.
      std::string text;
      for (std::uint8_t b : bytes) {
        if (b == 0) break;
        text.push_back(b < 0x80 ? static_cast<char>(b) : '?');
      }
      return text;
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::vector<std::uint8_t>> encodeRandomAccessValue(std::uint16_t uiType,
                                                                  RandomAccessForm form,
                                                                  std::string_view value,
                                                                  std::uint16_t nbBytes) {
  std::vector<std::uint8_t> out(nbBytes, 0);
  const bool big = form == RandomAccessForm::BigEndian;
  switch (uiType) {
    case ui_type::kNone:
      return out;
    case ui_type::kHexBytes:
      if (!encodeHex(value, form, out)) return std::nullopt;
      return out;
    case ui_type::kDecimal: {
      const std::size_t width = nbBytes == 2 ? 2 : 4;
      if (nbBytes < width) return std::nullopt;
      const std::uint32_t v = width == 2 ? parseDecimal<std::uint16_t>(value)
                                         : parseDecimal<std::uint32_t>(value);
      putNumber(std::span(out).first(width), form, v, width);
      return out;
    }
    case ui_type::kOnOff: {
      const std::uint8_t on = value == "0x0001" ? 1 : 0;
      const std::size_t at = big ? 1 : 0;
      if (nbBytes <= at) return std::nullopt;
      out[at] = on;
      return out;
    }
    case ui_type::kUtf16Text: {
      const auto units = platform::utf8::toUtf16(value);
      // Prefix, text and a terminating zero character must fit.
      if (!units || nbBytes < kTextPrefixBytes + 2 ||
          units->size() * 2 > static_cast<std::size_t>(nbBytes) - 6)
        return std::nullopt;
      for (std::size_t i = 0; i < kTextPrefixBytes; i += 2) {
        out[i + (big ? 1 : 0)] = kBlank;
      }
      for (std::size_t i = 0; i < units->size(); ++i) {
        const char16_t u = (*units)[i];
        const std::size_t at = kTextPrefixBytes + 2 * i;
        out[at + (big ? 0 : 1)] = static_cast<std::uint8_t>(u >> 8);
        out[at + (big ? 1 : 0)] = static_cast<std::uint8_t>(u & 0xFF);
      }
      return out;
    }
    case ui_type::kAsciiText: {
      if (value.size() > nbBytes) return std::nullopt;
      std::copy(value.begin(), value.end(), out.begin());
      return out;
    }
    case ui_type::kBase64: {
      std::string text(value);
      while (text.size() % 4 != 0) text.push_back('A');
      const auto decoded = platform::crypto::base64Decode(text);
      if (!decoded || decoded.value().size() < nbBytes) return std::nullopt;
      std::copy_n(decoded.value().begin(), nbBytes, out.begin());
      if (big) swapPairs(out);
      return out;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace lv_device
