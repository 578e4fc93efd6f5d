#pragma once
// How the programmer cuts its work into exchanges: the regions of the serial
// flash, the controller erase commands that cover a region, the chunks of a
// flash read or write. Pure functions.

#include <cstdint>
#include <optional>
#include <vector>

namespace flash {

struct Extent {
  std::uint32_t start = 0;
  std::uint32_t bytes = 0;
};

// The erase extent of a region for an image of `imageBytes`; nothing for a
// region the station does not use, an empty image, or one that would reach
// past the firmware block.
std::optional<Extent> regionExtent(std::int32_t region, std::uint32_t imageBytes);

struct EraseCommand {
  std::uint8_t operation = 0;  // 4 KB sector or 64 KB block
  std::uint32_t address = 0;
  bool operator==(const EraseCommand&) const = default;
};

// 64 KB blocks wherever a 64 KB boundary and the remaining length allow, 4 KB sectors elsewhere.
std::vector<EraseCommand> fastEraseCommands(Extent extent);

struct Chunk {
  std::uint32_t address = 0;
  std::uint32_t bytes = 0;
  bool operator==(const Chunk&) const = default;
};

// Pages of 256 bytes counted from `first`, each in chunks of 56 bytes with
// the rest in the last; the range is inclusive.
std::vector<Chunk> pageChunks(std::uint32_t first, std::uint32_t last);

}  // namespace flash
