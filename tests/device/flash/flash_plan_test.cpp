/*
 * Checks the address arithmetic behind erasing and writing, with no controller involved. A region
 * number and image size become an extent, or nothing when refused, and the extent becomes an
 * ordered list of erase commands. Separately, an inclusive address range is cut into write chunks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "device/flash/flash.h"
#include "device/flash/flash_plan.h"
#include "device/flash/spi_link.h"
#include "device/flash/spi_registers.h"

namespace {

using flash::Chunk;
using flash::EraseCommand;
constexpr auto k4 = flash::spi::kEraseSector;
constexpr auto k64 = flash::spi::kEraseBlock;

// The extent runs from 0x1000 up to 0x25000. One aligned 64 KiB block fits inside, at 0x10000, so
// the list is 15 sector erases, 1 block erase and 5 sector erases: 21.
TEST(FlashPlan, FastEraseOfAFullFirmwareBlock) {
  const auto extent = flash::regionExtent(flash::region::kLoadedImage, 0x24000);
  ASSERT_TRUE(extent);
  std::vector<EraseCommand> expected;
  for (std::uint32_t a = 0x1000; a <= 0xF000; a += 0x1000) expected.push_back({k4, a});
  expected.push_back({k64, 0x10000});
  for (std::uint32_t a = 0x20000; a <= 0x24000; a += 0x1000) expected.push_back({k4, a});
  const auto commands = flash::fastEraseCommands(*extent);
  EXPECT_EQ(commands.size(), 21U);
  EXPECT_EQ(commands, expected);
}

TEST(FlashPlan, RegionExtents) {
  struct Case { std::int32_t region; std::uint32_t image; bool ok; std::uint32_t start; std::uint32_t bytes; };
  // Sizes round up to whole sectors, so 0x9010 takes ten. Region 12 gives one sector whatever the
  // image size, even 0.
  const Case cases[] = {
      {2, 0x9010, true, 0x1000, 10 * 0x1000},
      {2, 0x1000, true, 0x1000, 0x1000},
      {2, 0x24000, true, 0x1000, 0x24000},
      {2, 0x24001, false, 0, 0},  // would reach into the recovery image
      {2, 0, false, 0, 0},
      {12, 0x24000, true, 0x1000, 0x1000},
      {12, 0, true, 0x1000, 0x1000},
      {3, 0x1000, false, 0, 0},
  };
  for (const Case& c : cases) {
    const auto e = flash::regionExtent(c.region, c.image);
    ASSERT_EQ(e.has_value(), c.ok) << c.region << " " << c.image;
    if (e) {
      EXPECT_EQ(e->start, c.start);
      EXPECT_EQ(e->bytes, c.bytes);
    }
  }
  const auto ten = flash::fastEraseCommands(*flash::regionExtent(2, 0x9010));
  EXPECT_EQ(ten.size(), 10U);
  EXPECT_EQ(flash::fastEraseCommands(*flash::regionExtent(12, 0)), (std::vector<EraseCommand>{{k4, 0x1000}}));
}

TEST(FlashPlan, PageChunks) {
  EXPECT_EQ(flash::pageChunks(0, 31), (std::vector<Chunk>{{0, 32}}));
  // The last address is inclusive, so 0 to 299 is 300 bytes. A 256-byte page splits into four
  // chunks of 56 and one of 32.
  EXPECT_EQ(flash::pageChunks(0, 299),
            (std::vector<Chunk>{{0, 56}, {56, 56}, {112, 56}, {168, 56}, {224, 32}, {256, 44}}));
  // Pages count from the first address, not from 256-byte boundaries.
  EXPECT_EQ(flash::pageChunks(0x1010, 0x1010 + 299),
            (std::vector<Chunk>{{0x1010, 56}, {0x1048, 56}, {0x1080, 56}, {0x10B8, 56}, {0x10F0, 32}, {0x1110, 44}}));
  // 0x24000 bytes are 576 pages of five chunks.
  EXPECT_EQ(flash::pageChunks(0, 0x23FFF).size(), 2880U);
  EXPECT_TRUE(flash::pageChunks(5, 4).empty());
}

TEST(FlashPlan, SectorAddressBytes) {
  // High byte first, with bit 20 dropped: 0x12 becomes 0x02.
  EXPECT_EQ(flash::link::sectorAddress(0x0123456), (std::array<std::uint8_t, 3>{0x02, 0x34, 0x56}));
  EXPECT_EQ(flash::link::sectorAddress(0xF1000), (std::array<std::uint8_t, 3>{0x0F, 0x10, 0x00}));
}

}  // namespace
