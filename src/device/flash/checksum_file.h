#pragma once
// The checksum file kept beside every firmware image: the image path with its
// last three characters replaced by "sig", holding the image's 16-bit
// checksum as upper-case hexadecimal right-aligned in four characters.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace flash {

std::filesystem::path checksumFilePath(const std::filesystem::path& image);

// "%4X": " 123" for 0x123.
std::string formatChecksum(std::uint16_t checksum);

// At most four hexadecimal digits after leading white space; nothing when the
// text holds no hexadecimal digit there.
std::optional<std::uint32_t> parseChecksum(std::string_view text);

enum class ChecksumFileResult { Match, Mismatch, Created, CannotCreate, CannotRead };

// Compares `computed` with the checksum file of `image`, or creates that file
// when there is none. `expected` becomes the file's checksum (or `computed`
// when the file was created); it stays as it was when the file holds none.
ChecksumFileResult checkChecksumFile(const std::filesystem::path& image, std::uint32_t computed,
                                     std::uint32_t& expected);

}  // namespace flash
