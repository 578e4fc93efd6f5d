/*
 * Plans serial-flash work as plain lists without talking to a device: which extent a region
 * covers, which erase commands clear it, and how a byte range splits into transfers.
 */
#include "device/flash/flash_plan.h"

#include <algorithm>

#include "device/flash/flash_map.h"
#include "device/flash/flash.h"
#include "device/flash/spi_registers.h"

namespace flash {

std::optional<Extent> regionExtent(std::int32_t region, std::uint32_t imageBytes) {
  switch (region) {
    case region::kLoadedImage: {
      if (imageBytes == 0 || imageBytes > layout::kFirmwareBlockBytes) return std::nullopt;
      // Rounds up to whole sectors: 0x1234 bytes take two, giving 0x2000. The largest accepted
      // image ends exactly where the recovery image starts.
      const std::uint32_t sectors = (imageBytes + layout::kSectorBytes - 1) / layout::kSectorBytes;
      return Extent{layout::kFirmwareBlockStart, sectors * layout::kSectorBytes};
    }
    case region::kFirstSector:
      return Extent{layout::kFirmwareBlockStart, layout::kSectorBytes};
    default:
      return std::nullopt;
  }
}

std::vector<EraseCommand> fastEraseCommands(Extent extent) {
  std::vector<EraseCommand> commands;
  std::uint32_t address = extent.start;
  std::uint32_t remaining = extent.bytes;
  while (remaining > 0) {
    // A block erase needs an aligned address and a full block left, or it would clear data outside
    // the extent. From 0x1000 for 0x24000 bytes this gives 15 sectors, one block at 0x10000, then
    // 5 sectors.
    if (remaining >= layout::kBlockBytes && address % layout::kBlockBytes == 0) {
      commands.push_back({spi::kEraseBlock, address});
      address += layout::kBlockBytes;
      remaining -= layout::kBlockBytes;
    } else {
      commands.push_back({spi::kEraseSector, address});
      address += layout::kSectorBytes;
      // The minimum stops the unsigned remainder from wrapping on a partial last sector.
      remaining -= std::min(remaining, layout::kSectorBytes);
    }
  }
  return commands;
}

std::vector<Chunk> pageChunks(std::uint32_t first, std::uint32_t last) {
  std::vector<Chunk> chunks;
  if (last < first) return chunks;
  // In 64 bits, last + 1 cannot wrap to 0.
  const std::uint64_t end = std::uint64_t{last} + 1;
  for (std::uint64_t page = first; page < end; page += layout::kPageBytes) {
    // Pages are counted from first, and no chunk crosses from one to the next.
    const std::uint64_t pageEnd = std::min<std::uint64_t>(page + layout::kPageBytes, end);
    for (std::uint64_t at = page; at < pageEnd; at += spi::kWindowBytes) {
      const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(spi::kWindowBytes, pageEnd - at));
      chunks.push_back({static_cast<std::uint32_t>(at), n});
    }
  }
  return chunks;
}

}  // namespace flash
