/*
 * Loads whole files through stream-buffer iterators in binary mode, so whitespace and line endings
 * arrive unchanged, and makes a single text substitution that reports a missing target to the
 * running test.
 */
#include "support/file_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace testsupport {

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // EXPECT_NE records the failure but does not return; replacing at npos would throw
  // std::out_of_range.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace testsupport
