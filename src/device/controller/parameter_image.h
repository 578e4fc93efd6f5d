#pragma once
// The parameter image of protocol-1 controllers: 1530 bytes, 765 little-endian
// words; entry k of the legacy table takes words 3k (chip), 3k+1 (address)
// and 3k+2 (value). Types T and R close the image with a check word (the XOR
// of words 0 to 761), so their image holds 254 entries; type S holds 255.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "device/parameters/config_entry.h"

namespace lv_device {

inline constexpr std::size_t kParameterImageBytes = 1530;
// Types T and R stream the image back in vendor-interface reports of this id
// (the id of the controller's stream reports), the image after it; the image
// they are sent goes whole, its first byte in the report id's place.
inline constexpr std::uint8_t kParameterImageReportId = 1;
// The image source (command 16) under which their stream carries the image.
inline constexpr std::uint16_t kImageSourceParameters = 255;
inline constexpr std::size_t kParameterImageWords = kParameterImageBytes / 2;
inline constexpr std::size_t kCheckWord = 764;
inline constexpr std::size_t kCheckedWords = 762;  // words 0..761 enter the check word
inline constexpr std::size_t kMaxEntriesChecked = kCheckedWords / 3;       // 254
inline constexpr std::size_t kMaxEntriesUnchecked = kParameterImageWords / 3;  // 255

// Clears `byteCount` bytes of the buffer and writes the table into them. False
// (buffer cleared) when the table does not fit in `byteCount` bytes or the
// buffer is smaller than that.
bool confd2usbd(const std::vector<parameters::ConfigEntry>& table, std::span<std::uint16_t> words,
                std::size_t byteCount);
bool confd2usbd(const std::vector<parameters::ConfigEntry>& table, std::span<std::uint8_t> bytes,
                std::size_t byteCount);

// Reads one triple per entry of the table back from the buffer. False (table
// unchanged) when the buffer does not hold a triple for every entry.
bool usbd2confd(std::vector<parameters::ConfigEntry>& table, std::span<const std::uint16_t> words);
bool usbd2confd(std::vector<parameters::ConfigEntry>& table, std::span<const std::uint8_t> bytes);

// The XOR of words 0 to 761.
std::uint16_t imageCheckWord(std::span<const std::uint16_t> words);
// A checked image read back is good when the XOR of all 765 words is 0 and
// their wrapping sum is not.
bool checkedImageGood(std::span<const std::uint16_t> words);

std::vector<std::uint16_t> imageWords(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> imageBytes(std::span<const std::uint16_t> words);

}  // namespace lv_device
