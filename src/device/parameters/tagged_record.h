#pragma once
// The tagged parameter record a protocol-2 controller takes:
//   0      marker 0x02
//   1      type code as sent
//   2..3   id, big-endian
//   4..5   data length, big-endian
//   6..    data, unwritten bytes 0

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/parameters/headed_parameter.h"

namespace parameters {

inline constexpr std::uint8_t kTaggedRecordMarker = 0x02;
inline constexpr std::size_t kTaggedRecordHeaderSize = 6;

// Type codes of HeadedParameter::ParamType.
enum class TaggedType : std::uint8_t {
  None = 0,
  UInt8 = 1,
  Int8 = 2,
  UInt16 = 3,
  Int16 = 4,
  UInt32 = 5,
  Int32 = 6,
  NotSendable7 = 7,
  NotSendable8 = 8,
  Bool = 9,
  ByteString = 10,
  Text = 26,          // sent as ByteString, data laid out as a USB string descriptor
  ByteStringAlt = 42, // sent as ByteString
};

// A value the record cannot carry: too few hexadecimal digits, a number outside
// the type's range, or a length too small for the data.
class TaggedRecordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Encodes one parameter. `ok` is false when the parameter's kind or form is not
// sent (the caller skips it); throws TaggedRecordError for a value that does not
// fit. The record is always Length + 6 bytes long.
std::vector<std::uint8_t> encodeTaggedRecord(std::uint16_t id, const HeadedParameter& parameter,
                                             bool& ok);

}  // namespace parameters
