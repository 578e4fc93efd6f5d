#pragma once
// Reading the optional section table and trailer at the end of a BIN firmware
// file, and building the type S image from a raw firmware. Pure functions on
// byte buffers; the programmer does the file handling.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "device/flash/fw_section.h"

namespace flash {

enum class LayoutStatus {
  Plain,    // no trailer: the whole file is the image
  Table,    // trailer and section table read
  Damaged,  // trailer magic present, but the table does not fit the file
};

struct ImageLayout {
  LayoutStatus status = LayoutStatus::Plain;
  std::uint8_t target = 0;  // target family byte of the trailer
  std::uint32_t firmwareSize = 0;
  std::vector<FwSection> sections;
  std::string_view problem;  // why a damaged file is damaged
};

// The layout of a file's bytes. A trailer whose section table would reach
// before the file's start, or a section whose last address lies before its
// first, makes the file damaged.
ImageLayout readImageLayout(std::span<const std::uint8_t> file);

// Whether an image for `target` may go into a controller of type `letter`.
bool targetAccepts(std::uint8_t target, std::string_view letter);

// The number of bytes of the type S image built from `rawBytes` raw bytes.
std::uint32_t typeSImageBytes(std::uint32_t rawBytes);

// Header and padded firmware of the type S image.
std::vector<std::uint8_t> buildTypeSImage(std::span<const std::uint8_t> raw);

// The header of a type S image: block count and stored checksum, or nothing
// when the magic is not there.
struct ImageHeader {
  std::uint32_t blockCount = 0;
  std::uint32_t checksum = 0;
};
std::optional<ImageHeader> readImageHeader(std::span<const std::uint8_t> header);

}  // namespace flash
