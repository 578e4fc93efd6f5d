#pragma once
// Reading a test's files whole, and the one-place edit tests make to a fixture's
// text before handing it back to the code under test.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The file's bytes as text; empty when it cannot be read.
std::string readText(const std::filesystem::path& file);

// The file's bytes; empty when it cannot be read.
std::vector<std::uint8_t> readBytes(const std::filesystem::path& file);

// `text` with the first `from` replaced by `to`; a `from` that is not there is a
// test failure (the fixture no longer holds what the test means to change).
std::string replaced(std::string text, std::string_view from, std::string_view to);

}  // namespace testsupport
