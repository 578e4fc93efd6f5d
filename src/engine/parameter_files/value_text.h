#pragma once
// Numbers as parameter files write and read them: "0x" and hexadecimal digits,
// in the C locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace testprogram {

// The `Data` text of a controller value: "0x" and lower-case digits, at least four
// for UI types 2, 3 and 5; for UI types 0 and 1 at least four for 2 bytes, eight
// for 4 bytes and two per byte otherwise. A negative value is written in 32-bit
// two's complement. Nothing for the other UI types, whose entries keep the file's
// text.
std::optional<std::string> formatValueText(std::int32_t uiType, std::int32_t nbBytes,
                                           std::int32_t value);

// The decimal number that begins `text`; 0 when it begins with none.
std::int32_t leadingDecimal(std::string_view text);

// A `Data` text read as hexadecimal, with or without a two-character "0x" prefix
// (dropped whenever the text holds an x or X), as a signed 32-bit value. An empty
// digit part reads as 0. Nothing when a character is not a hexadecimal digit or
// the value needs more than 32 bits: such a text is an error, never a value.
std::optional<std::int32_t> readDataHex(std::string_view text);

// Whether a `Data` text is a number, whose letter case carries nothing, or a text
// (a serial number, a name), which keeps its case and compares exactly; by the
// entry's `UIType` text as the file gives it. A parameter entry's UI types 0 to 3
// and 5 are numbers written in hexadecimal; an identification entry's kinds 1
// (hexadecimal bytes), 2 (decimal) and 3 (on/off) are numbers, its kinds 4, 6 and
// 7 (UTF-16 text, Base64, ASCII text) texts.
bool isParameterNumber(std::string_view uiType);
bool isIdentificationNumber(std::string_view uiType);
// The same for the kind the controller's random-access table holds.
bool isIdentificationNumber(std::uint16_t uiType);

// The digits after a two-character prefix, strictly: nothing when the text is
// shorter than the prefix, has no digit after it, or holds any other character.
std::optional<std::uint32_t> hexAfterPrefix(std::string_view text);

}  // namespace testprogram
