/*
 * Checks the conversion between a configuration table and the fixed-size image exchanged with the
 * controller, in word and byte form. Each entry becomes a triple of chip, address and value, the
 * unused rest is zero, and a check word is added by the caller after confd2usbd.
 */
#include <gtest/gtest.h>

#include <vector>

#include "device/controller/parameter_image.h"
#include "device/parameters/parameters.h"

namespace lv_device {
namespace {

std::vector<parameters::ConfigEntry> defaultTable() {
  parameters::Parameters p;
  EXPECT_TRUE(p.create_default_config());
  return p.getConfiguration();
}

TEST(ParameterImage, DefaultTableFillsItsWordsAndTheCheckWord) {
  auto table = defaultTable();
  ASSERT_EQ(table.size(), 190U);
  for (std::size_t k = 0; k < table.size(); ++k) table[k].value = static_cast<std::int32_t>(1000 + k);
  // The 0xAAAA filling shows that the conversion itself clears the words behind the entries: 190
  // entries use 3 * 190 = 570 words.
  std::vector<std::uint16_t> words(kParameterImageWords, 0xAAAA);
  ASSERT_TRUE(confd2usbd(table, words, kParameterImageBytes));
  EXPECT_EQ(words[3 * 5 + 2], 1005);
  EXPECT_EQ(words[3 * 189 + 2], 1189);
  for (std::size_t w = 570; w < kParameterImageWords; ++w) EXPECT_EQ(words[w], 0) << w;
  words[kCheckWord] = imageCheckWord(words);
  std::uint16_t x = 0;
  for (std::size_t w = 0; w < 762; ++w) x ^= words[w];
  EXPECT_EQ(words[kCheckWord], x);
  EXPECT_TRUE(checkedImageGood(words));
  // Byte form: the same image.
  std::vector<std::uint8_t> bytes(kParameterImageBytes, 0x55);
  ASSERT_TRUE(confd2usbd(table, std::span<std::uint8_t>(bytes), kParameterImageBytes));
  auto back = imageWords(bytes);
  // The byte form was made without a check word, so it is copied over before the comparison.
  back[kCheckWord] = words[kCheckWord];
  EXPECT_EQ(back, words);

  auto copy = table;
  for (auto& e : copy) e.value = 0;
  ASSERT_TRUE(usbd2confd(copy, std::span<const std::uint8_t>(bytes)));
  EXPECT_EQ(copy, table);
}

TEST(ParameterImage, ChecksOfAnImageReadBack) {
  std::vector<std::uint16_t> zero(kParameterImageWords, 0);
  EXPECT_FALSE(checkedImageGood(zero)) << "XOR 0 but sum 0";
  std::vector<std::uint16_t> w(kParameterImageWords, 0);
  w[0] = 7;
  EXPECT_FALSE(checkedImageGood(w));
  // Now 7 XOR 7 is 0 while the sum is not, which passes both conditions.
  w[kCheckWord] = 7;
  EXPECT_TRUE(checkedImageGood(w));
  EXPECT_FALSE(checkedImageGood(std::span(w).first(100)));
}

TEST(ParameterImage, TablesThatDoNotFitAreRefused) {
  std::vector<parameters::ConfigEntry> table(256);
  std::vector<std::uint8_t> bytes(kParameterImageBytes, 0x55);
  EXPECT_FALSE(confd2usbd(table, std::span<std::uint8_t>(bytes), kParameterImageBytes));
  // 255 triples are 765 words, exactly the 1530 image bytes; 256 would need 768 words.
  table.resize(255);
  EXPECT_TRUE(confd2usbd(table, std::span<std::uint8_t>(bytes), kParameterImageBytes));
  // Reading back needs a triple per entry.
  std::vector<std::uint8_t> shortImage(60);
  auto before = table;
  before[0].value = 9;
  auto t = before;
  EXPECT_FALSE(usbd2confd(t, std::span<const std::uint8_t>(shortImage)));
  EXPECT_EQ(t, before);
}

}  // namespace
}  // namespace lv_device
