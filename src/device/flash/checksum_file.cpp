/*
 * Checks a firmware image's checksum against a small text file beside it, or writes that file when
 * it does not exist. checkChecksumFile derives the file's path, then either parses the stored text
 * and compares it, or formats the computed value and creates the file.
 */
#include "device/flash/checksum_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace flash {

std::filesystem::path checksumFilePath(const std::filesystem::path& image) {
  std::string text = image.string();
  // Cuts characters, not an extension: "fw.bin" becomes "fw.sig" and "fw.bin.tmp" becomes
  // "fw.bin.sig". A text shorter than three characters is removed whole.
  text.erase(text.size() - std::min<std::size_t>(3, text.size()));
  return std::filesystem::path(text + "sig");
}

std::string formatChecksum(std::uint16_t checksum) {
  char text[8] = {};
  std::snprintf(text, sizeof text, "%4X", static_cast<unsigned>(checksum));
  return text;
}

std::optional<std::uint32_t> parseChecksum(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  std::uint32_t value = 0;
  int digits = 0;
  for (; i < text.size() && digits < 4; ++i, ++digits) {
    const char c = text[i];
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    // Any other character ends the number, so "12G4" gives 0x12; with no digit before it the
    // result is empty.
    if (v < 0) break;
    value = value * 16 + static_cast<std::uint32_t>(v);
  }
  if (digits == 0) return std::nullopt;
  return value;
}

ChecksumFileResult checkChecksumFile(const std::filesystem::path& image, std::uint32_t computed,
                                     std::uint32_t& expected) {
  const auto sig = checksumFilePath(image);
  // With an error code, exists reports failure as false instead of throwing. The exclusive open
  // below then still refuses to overwrite a file that is there.
  std::error_code ec;
  if (std::filesystem::exists(sig, ec)) {
    std::ifstream in(sig, std::ios::binary);
    if (!in) return ChecksumFileResult::CannotRead;
    // A checksum is four characters; a little more allows leading blanks.
    std::string text(64, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    const auto value = parseChecksum(text);
    // Returns before expected is assigned, so the caller's old value stays.
    if (!value) return ChecksumFileResult::Mismatch;
    expected = *value;
    return *value == computed ? ChecksumFileResult::Match : ChecksumFileResult::Mismatch;
  }
  // Created only where nothing stood, so that no file of someone else is replaced.
  std::FILE* out = std::fopen(sig.c_str(), "wx");
  if (!out) return ChecksumFileResult::CannotCreate;
  const std::string text = formatChecksum(static_cast<std::uint16_t>(computed));
  const bool written = std::fputs(text.c_str(), out) >= 0;
  // Closing flushes buffered text, so a write error may only show here. A partial file is removed,
  // or the next call would take it for the stored checksum.
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    std::filesystem::remove(sig, ec);
    return ChecksumFileResult::CannotCreate;
  }
  expected = computed;
  return ChecksumFileResult::Created;
}

}  // namespace flash
