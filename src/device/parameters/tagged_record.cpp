#include "device/parameters/tagged_record.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/number_text.h"
#include "platform/utf8.h"

namespace parameters {
namespace {

constexpr std::size_t kTypeOffset = 1;
constexpr std::size_t kIdOffset = 2;
constexpr std::size_t kLengthOffset = 4;
constexpr std::uint8_t kStringDescriptorType = 3;
// The descriptor's length byte is 2n + 2, so n may not pass 126.
constexpr std::size_t kMaxDescriptorChars = 126;

class RecordWriter {
 public:
  // The size is final from here on: a length of 4 gives 10 bytes, and no later call grows the
  // buffer.
  explicit RecordWriter(std::uint16_t length)
      : bytes_(kTaggedRecordHeaderSize + length, 0), length_(length) {}

  // at() throws std::out_of_range past the end; the data writers check the length first so that
  // the error names the parameter instead.
  void put8(std::size_t offset, std::uint8_t value) { bytes_.at(offset) = value; }
  void put16be(std::size_t offset, std::uint16_t value) {
    put8(offset, static_cast<std::uint8_t>(value >> 8));
    put8(offset + 1, static_cast<std::uint8_t>(value & 0xFF));
  }
  // Data offsets count from the end of the header.
  void data(std::size_t offset, std::uint8_t value) { put8(kTaggedRecordHeaderSize + offset, value); }
  std::uint16_t length() const { return length_; }
  // Empties the writer, so this must be the last call on it.
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint16_t length_;
};

std::string describe(std::uint16_t id, const HeadedParameter& parameter) {
  return "tagged parameter '" + parameter.Name + "' (id " + std::to_string(id) + ")";
}

std::optional<std::uint8_t> hexPair(std::string_view pair) {
  if (pair.size() != 2) return std::nullopt;
  return platform::parseNumber<std::uint8_t>(pair, 16);
}

// The pairs after "0x", first pair first; digits beyond Length bytes are ignored.
bool writeHexData(RecordWriter& record, std::uint16_t id, const HeadedParameter& parameter) {
  const std::string& text = parameter.get_Value();
  // Two characters are taken off for the prefix; the size test keeps the unsigned subtraction from
  // wrapping on shorter text.
  const std::size_t digits = text.size() >= 2 ? text.size() - 2 : 0;
  // With length 3, "0x1234" has 4 digits where 6 are needed and is refused. Length 0 needs none
  // and succeeds without writing data.
  if (digits < 2 * static_cast<std::size_t>(record.length())) {
    throw TaggedRecordError(describe(id, parameter) + ": value '" + text + "' has " +
                            std::to_string(digits) + " hexadecimal digits, " +
                            std::to_string(2 * record.length()) + " needed");
  }
  for (std::size_t i = 0; i < record.length(); ++i) {
    // For "0x1234", i = 1 takes the characters at 4 and 5, "34". The digit count checked above
    // guarantees that the pair exists.
    const std::optional<std::uint8_t> byte = hexPair(std::string_view(text).substr(2 + 2 * i, 2));
    // A character that is no hexadecimal digit does not throw: false becomes the caller's ok, and
    // the bytes written so far stay in the record.
    if (!byte) return false;
    record.data(i, *byte);
  }
  return true;
}

// Call this before writing data. It sets only a lower limit; a longer record keeps zeros after the
// data.
void requireRoom(const RecordWriter& record, std::size_t needed, std::uint16_t id,
                 const HeadedParameter& parameter) {
  if (record.length() < needed) {
    throw TaggedRecordError(describe(id, parameter) + ": length " +
                            std::to_string(record.length()) + " is too small for " +
                            std::to_string(needed) + " data bytes");
  }
}

struct NumberKind {
  std::size_t width;
  bool isSigned;
};

NumberKind numberKind(TaggedType type) {
  switch (type) {
    case TaggedType::UInt8: return {1, false};
    case TaggedType::Int8: return {1, true};
    case TaggedType::UInt16: return {2, false};
    case TaggedType::Int16: return {2, true};
    case TaggedType::UInt32: return {4, false};
    // Stands for Int32: encodeTaggedRecord passes only the six integer types, and the other five
    // are listed above. A new number type needs its own case.
    default: return {4, true};
  }
}

// A whole decimal number (white space around it and a sign allowed) within the
// type's range, read without regard to the process locale.
std::optional<std::int64_t> readDecimal(std::string_view text, NumberKind kind) {
  text = platform::trimBlanks(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.starts_with('+')) return std::nullopt;
  const std::optional<std::int64_t> read = platform::parseNumber<std::int64_t>(text);
  if (!read) return std::nullopt;
  const std::int64_t value = *read;
  const unsigned bits = static_cast<unsigned>(8 * kind.width);
  const std::int64_t low = kind.isSigned ? -(std::int64_t{1} << (bits - 1)) : 0;
  const std::int64_t high =
      kind.isSigned ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
  if (value < low || value > high) return std::nullopt;
  return value;
}

void writeDecimalData(RecordWriter& record, TaggedType type, std::uint16_t id,
                      const HeadedParameter& parameter) {
  const NumberKind kind = numberKind(type);
  requireRoom(record, kind.width, id, parameter);
  const std::optional<std::int64_t> value = readDecimal(parameter.get_Value(), kind);
  if (!value) {
    throw TaggedRecordError(describe(id, parameter) + ": value '" + parameter.get_Value() +
                            "' is not a " + (kind.isSigned ? "signed " : "unsigned ") +
                            std::to_string(8 * kind.width) + "-bit number");
  }
  const auto bits = static_cast<std::uint64_t>(*value);  // two's complement for negatives
  for (std::size_t i = 0; i < kind.width; ++i) {
    // Highest byte first: -2 as Int16 is written as FF, then FE. The number starts at data offset
    // 0 even when the length exceeds its width.
    record.data(i, static_cast<std::uint8_t>(bits >> (8 * (kind.width - 1 - i))));
  }
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  // The size comparison must come first, since std::equal takes no end for b and would read past a
  // shorter one.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

void writeStringDescriptor(RecordWriter& record, std::uint16_t id, const HeadedParameter& parameter) {
  const std::optional<std::u16string> units = platform::utf8::toUtf16(parameter.get_Value());
  if (!units) {
    throw TaggedRecordError(describe(id, parameter) + ": value is not valid UTF-8 text");
  }
  // Counts UTF-16 units, so a character beyond 16 bits uses up two of the 126.
  const std::size_t n = units->size();
  if (n > kMaxDescriptorChars) {
    throw TaggedRecordError(describe(id, parameter) + ": text of " + std::to_string(n) +
                            " characters is longer than " + std::to_string(kMaxDescriptorChars));
  }
  // "Abc" has n = 3 and needs 8 bytes: 08 03 41 00 62 00 63 00. The longest text gives 254, which
  // still fits the length byte.
  requireRoom(record, 2 + 2 * n, id, parameter);
  record.data(0, static_cast<std::uint8_t>(2 * n + 2));
  record.data(1, kStringDescriptorType);
  for (std::size_t i = 0; i < n; ++i) {
    // Low byte first, unlike the header fields and the decimal numbers.
    record.data(2 + 2 * i, static_cast<std::uint8_t>((*units)[i] & 0xFF));
    record.data(3 + 2 * i, static_cast<std::uint8_t>((*units)[i] >> 8));
  }
}

}  // namespace

std::vector<std::uint8_t> encodeTaggedRecord(std::uint16_t id, const HeadedParameter& parameter,
                                             bool& ok) {
  // Set to true only once the data is complete, so a throw leaves it false too. A record is
  // returned even then, and the caller must test ok before using it.
  ok = false;
  RecordWriter record(parameter.Length);
  record.put8(0, kTaggedRecordMarker);
  record.put16be(kIdOffset, id);
  record.put16be(kLengthOffset, parameter.Length);

  const auto type = static_cast<TaggedType>(parameter.ParamType);
  switch (type) {
    case TaggedType::UInt8:
    case TaggedType::Int8:
    case TaggedType::UInt16:
    case TaggedType::Int16:
    case TaggedType::UInt32:
    case TaggedType::Int32:
      record.put8(kTypeOffset, parameter.ParamType);
      if (parameter.AsHexa) {
        ok = writeHexData(record, id, parameter);
      } else {
        writeDecimalData(record, type, id, parameter);
        ok = true;
      }
      break;
    case TaggedType::NotSendable7:
    case TaggedType::NotSendable8:
      // The header is complete, but no data is written and ok stays false.
      record.put8(kTypeOffset, parameter.ParamType);
      break;
    case TaggedType::Bool: {
      record.put8(kTypeOffset, parameter.ParamType);
      // The flag lies in the second data byte with the first left 0, so two bytes are needed.
      requireRoom(record, 2, id, parameter);
      // No text is refused here: in hexadecimal form everything except "0x0000" sets the flag, in
      // plain form only "true" does, in whatever letter case.
      const bool set = parameter.AsHexa ? !equalsIgnoringCase(parameter.get_Value(), "0x0000")
                                        : equalsIgnoringCase(parameter.get_Value(), "true");
      record.data(1, set ? 1 : 0);
      ok = true;
      break;
    }
    case TaggedType::ByteString:
    case TaggedType::ByteStringAlt:
      // Code 42 is replaced by 10 here, so the two kinds cannot be told apart in the record.
      record.put8(kTypeOffset, static_cast<std::uint8_t>(TaggedType::ByteString));
      if (parameter.AsHexa) ok = writeHexData(record, id, parameter);
      break;
    case TaggedType::Text:
      record.put8(kTypeOffset, static_cast<std::uint8_t>(TaggedType::ByteString));
      // The reverse of the byte strings above: text goes out only in plain form, and the
      // hexadecimal form is skipped.
      if (!parameter.AsHexa) {
        writeStringDescriptor(record, id, parameter);
        ok = true;
      }
      break;
    case TaggedType::None:
    // Unknown codes end here as well, with the type byte still 0 and ok false.
    default:
      break;
  }
  return record.take();
}

}  // namespace parameters
