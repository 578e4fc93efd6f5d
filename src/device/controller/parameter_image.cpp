/*
 * Converts between the table of chip, address and value triples and the controller's image, as
 * words or as bytes, and computes and tests the check word. The byte versions go through
 * imageWords and imageBytes and leave the triple layout to the word versions. Sizes are tested
 * before any triple is copied.
 */
#include "device/controller/parameter_image.h"

#include <algorithm>

namespace lv_device {

bool confd2usbd(const std::vector<parameters::ConfigEntry>& table, std::span<std::uint16_t> words,
                std::size_t byteCount) {
  // The clear comes before the size tests, so a refused call leaves zeros and no old entries; the
  // minimum keeps it inside a short buffer.
  const std::size_t n = std::min(byteCount / 2, words.size());
  std::fill_n(words.begin(), n, std::uint16_t{0});
  // Six bytes per entry: with 1530 bytes, 255 entries fit exactly, while 256 need 1536 and are
  // refused.
  if (byteCount > words.size() * 2 || table.size() * 6 > byteCount) return false;
  for (std::size_t k = 0; k < table.size(); ++k) {
    words[3 * k] = static_cast<std::uint16_t>(table[k].chip);
    words[3 * k + 1] = static_cast<std::uint16_t>(table[k].address);
    words[3 * k + 2] = static_cast<std::uint16_t>(table[k].value);
  }
  return true;
}

bool confd2usbd(const std::vector<parameters::ConfigEntry>& table, std::span<std::uint8_t> bytes,
                std::size_t byteCount) {
  std::fill_n(bytes.begin(), std::min(byteCount, bytes.size()), std::uint8_t{0});
  if (byteCount > bytes.size() || table.size() * 6 > byteCount) return false;
  std::vector<std::uint16_t> words(byteCount / 2);
  // An odd byteCount fails here: 7 bytes give 3 words, and 7 exceeds 6.
  if (!confd2usbd(table, words, byteCount)) return false;
  const auto b = imageBytes(words);
  std::copy(b.begin(), b.end(), bytes.begin());
  return true;
}

bool usbd2confd(std::vector<parameters::ConfigEntry>& table, std::span<const std::uint16_t> words) {
  // The table's own length sets how many triples are read, so callers pass one already sized.
  if (table.size() * 3 > words.size()) return false;
  for (std::size_t k = 0; k < table.size(); ++k) {
    table[k].chip = words[3 * k];
    table[k].address = words[3 * k + 1];
    table[k].value = words[3 * k + 2];
  }
  return true;
}

bool usbd2confd(std::vector<parameters::ConfigEntry>& table, std::span<const std::uint8_t> bytes) {
  return usbd2confd(table, imageWords(bytes));
}

std::uint16_t imageCheckWord(std::span<const std::uint16_t> words) {
  std::uint16_t x = 0;
  for (std::size_t i = 0; i < std::min(kCheckedWords, words.size()); ++i) x ^= words[i];
  return x;
}

bool checkedImageGood(std::span<const std::uint16_t> words) {
  if (words.size() < kParameterImageWords) return false;
  std::uint16_t x = 0;
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < kParameterImageWords; ++i) {
    x ^= words[i];
    sum = static_cast<std::uint16_t>(sum + words[i]);
  }
  // Words 1 and 2 with check word 3 give XOR 0 and sum 6. An all-zero image also has XOR 0, and
  // the sum test rejects it.
  return x == 0 && sum != 0;
}

std::vector<std::uint16_t> imageWords(std::span<const std::uint8_t> bytes) {
  // A trailing odd byte is dropped: 5 bytes give 2 words.
  std::vector<std::uint16_t> words(bytes.size() / 2);
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return words;
}

std::vector<std::uint8_t> imageBytes(std::span<const std::uint16_t> words) {
  std::vector<std::uint8_t> bytes(words.size() * 2);
  for (std::size_t i = 0; i < words.size(); ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(words[i]);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
  }
  return bytes;
}

}  // namespace lv_device
