#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "device/flash/checksum_file.h"
#include "device/flash/checksums.h"
#include "device/flash/flash.h"
#include "device/flash/flash_map.h"
#include "device/flash/image_layout.h"
#include "device/hid/wire_bytes.h"
#include "platform/compiler_quirks.h"
#include "platform/virtual_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "support/file_text.h"

namespace {

using testsupport::readText;

using Bytes = std::vector<std::uint8_t>;

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

Bytes pattern(std::size_t n, std::uint8_t seed = 1) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
  return b;
}

// Appends a section table (entries given in table order, entry 0 next to the count) and trailer.
Bytes withTrailer(Bytes image, std::uint8_t target,
                  const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint8_t>>& sections) {
  // Entries lie from the end towards the start: entry N-1 first in the file.
  for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
    const auto [first, last, type] = *it;
    for (int i = 0; i < 4; ++i) image.push_back(static_cast<std::uint8_t>(last >> (8 * i)));
    for (int i = 0; i < 4; ++i) image.push_back(static_cast<std::uint8_t>(first >> (8 * i)));
    image.push_back(type);
  }
  image.push_back(static_cast<std::uint8_t>(sections.size()));
  image.push_back(target);
  for (auto m : flash::layout::kTrailerMagic) image.push_back(m);
  return image;
}

TEST(Checksums, KnownValues) {
  const Bytes abc{'a', 'b', 'c'};
  EXPECT_EQ(flash::misrOf(abc), 0x0123);
  // 0x80 then nine zero bytes, stepped by hand: 0x0080, 0x0101, 0x0203, 0x0406,
  // 0x080C, 0x1018, 0x2031, 0x4063, 0x80C7 and, with bit 15 in the feedback,
  // 0x018F. Every one of the eight taps changes that end state.
  Bytes pastBit15(10, 0);
  pastBit15[0] = 0x80;
  EXPECT_EQ(flash::misrOf(pastBit15), 0x018F);
  const Bytes abcd{'a', 'b', 'c', 'd'};
  EXPECT_EQ(flash::CalChecksum(abcd), 0x9B9C9D9EU);
  // A trailing partial word does not count.
  const Bytes abcde{'a', 'b', 'c', 'd', 'e'};
  EXPECT_EQ(flash::CalChecksum(abcde), 0x9B9C9D9EU);
  EXPECT_EQ(flash::CalChecksum(Bytes{}), 0xFFFFFFFFU);
}

TEST(ChecksumFile, NameAndFormat) {
  EXPECT_EQ(flash::checksumFilePath("/a/fw.bin"), std::filesystem::path("/a/fw.sig"));
  EXPECT_EQ(flash::checksumFilePath("/a/fw.bin.tmp"), std::filesystem::path("/a/fw.bin.sig"));
  EXPECT_EQ(flash::formatChecksum(0x123), " 123");
  EXPECT_EQ(flash::formatChecksum(0xBEEF), "BEEF");
  EXPECT_EQ(flash::parseChecksum("  123\r\n"), 0x123U);
  EXPECT_EQ(flash::parseChecksum("beef9"), 0xBEEFU);
  EXPECT_EQ(flash::parseChecksum("zz"), std::nullopt);
}

class FlashFile : public ::testing::Test {
 protected:
  platform::VirtualClock clock;
  platform::ScopedClock scoped{clock};
  TempDir dir;
  flash::Flash programmer;
  void SetUp() override { programmer.ControllerType("S"); }
};

TEST_F(FlashFile, PlainFileIsOneCheckedSectionAndCreatesItsChecksumFile) {
  const Bytes image = pattern(5000);
  const auto path = dir.write("fw.bin", text(image));
  EXPECT_EQ(programmer.flashBuffer[0], 0xFF);
  ASSERT_EQ(programmer.OpenFlashFile(path), flash::code::kDone);
  EXPECT_EQ(programmer.m_FileSize, 5000U);
  EXPECT_EQ(programmer.firmwareSize, 5000U);
  ASSERT_EQ(programmer.m_Sections.size(), 1U);
  const auto& s = programmer.m_Sections[0];
  EXPECT_EQ(s.Type, 255);
  EXPECT_EQ(s.Address, 0U);
  EXPECT_TRUE(s.Checked);
  EXPECT_EQ(s.SizeInBytes, 5000U);
  const std::uint16_t sum = flash::misrOf(image);
  EXPECT_EQ(programmer.m_ComputedFileChecksum, sum);
  EXPECT_EQ(programmer.m_ExpectedFileChecksum, sum);
  EXPECT_EQ(s.ChecksumFromFile, sum);
  EXPECT_EQ(readText(dir / "fw.sig"), flash::formatChecksum(sum));

  // The same image loads again against its checksum file.
  EXPECT_EQ(programmer.OpenFlashFile(path), flash::code::kDone);
  // A changed image under the same name does not.
  Bytes changed = image;
  changed[100] ^= 0x01;
  dir.write("fw.bin", text(changed));
  EXPECT_EQ(programmer.OpenFlashFile(path), flash::code::kChecksumMismatch);
  EXPECT_EQ(readText(dir / "fw.sig"), flash::formatChecksum(sum)) << "the checksum file stays";
}

TEST_F(FlashFile, SizeLimits) {
  const auto exact = dir.write("exact.bin", text(pattern(flash::Flash::kMaxImageBytes)));
  EXPECT_EQ(programmer.OpenFlashFile(exact), flash::code::kDone);
  const auto sections = programmer.m_Sections.size();
  const auto big = dir.write("big.bin", text(pattern(flash::Flash::kMaxImageBytes + 1)));
  EXPECT_EQ(programmer.OpenFlashFile(big), flash::code::kTooBig);
  EXPECT_EQ(programmer.m_Sections.size(), sections) << "previous sections are kept";
  const auto empty = dir.write("empty.bin", "");
  EXPECT_EQ(programmer.OpenFlashFile(empty), flash::code::kEmpty);
  EXPECT_EQ(programmer.OpenFlashFile(dir / "missing.bin"), flash::code::kFileError);
}

TEST_F(FlashFile, SectionTableAndTargets) {
  const Bytes image = pattern(0x3000);
  // Section 1 starts beyond the image: checksum 0.
  const Bytes file = withTrailer(image, 2, {{0x0, 0x1FFF, 1}, {0x5000, 0x5FFF, 2}, {0x2000, 0x3FFF, 3}});
  const auto path = dir.write("fw.bin", text(file));
  ASSERT_EQ(programmer.OpenFlashFile(path), flash::code::kDone);
  EXPECT_EQ(programmer.firmwareSize, 0x3000U);
  ASSERT_EQ(programmer.m_Sections.size(), 3U);
  const auto& s = programmer.m_Sections;
  EXPECT_EQ(s[0].Type, 1);
  EXPECT_EQ(s[0].SizeInBytes, 0x2000U);
  EXPECT_FALSE(s[0].Checked);
  EXPECT_EQ(s[0].ChecksumFromFile, flash::misrOf(std::span(image).first(0x2000)));
  EXPECT_EQ(s[1].ChecksumFromFile, 0);
  // Section 2 reaches past the image: only the image's bytes count.
  EXPECT_EQ(s[2].ChecksumFromFile, flash::misrOf(std::span(image).subspan(0x2000)));
  EXPECT_EQ(programmer.m_ComputedFileChecksum, flash::misrOf(file));

  struct Case { std::uint8_t target; const char* letter; std::int32_t code; };
  const Case cases[] = {{2, "S", 0}, {2, "T", 6}, {1, "T", 0}, {1, "R", 0}, {1, "S", 6},
                        {4, "U", 0}, {4, "S", 6}, {0, "S", 6}, {3, "T", 0}, {3, "X", 0}};
  int n = 0;
  for (const Case& c : cases) {
    LV_GCC12_FALSE_POSITIVE_BEGIN("-Wrestrict")
    const auto p = dir.write("t" + std::to_string(n++) + ".bin", text(withTrailer(image, c.target, {{0, 0xFF, 1}})));
    LV_GCC12_FALSE_POSITIVE_END
    programmer.ControllerType(c.letter);
    EXPECT_EQ(programmer.OpenFlashFile(p), c.code) << "target " << int(c.target) << " on " << c.letter;
  }
}

TEST_F(FlashFile, DamagedTrailerIsRefused) {
  std::vector<Bytes> damaged;
  // Only the magic, no room for count and target.
  damaged.push_back(Bytes(flash::layout::kTrailerMagic.begin(), flash::layout::kTrailerMagic.end()));
  // A count of 200 sections in a file of a few hundred bytes.
  Bytes tooMany = withTrailer(pattern(100), 2, {{0, 10, 1}});
  tooMany[tooMany.size() - 6] = 200;
  damaged.push_back(tooMany);
  // A section that ends before it starts.
  damaged.push_back(withTrailer(pattern(100), 2, {{50, 10, 1}}));
  // A section of 2^32 bytes, whose size would wrap to 0.
  damaged.push_back(withTrailer(pattern(100), 2, {{0, 0xFFFFFFFF, 1}}));
  int n = 0;
  for (const Bytes& file : damaged) {
    LV_GCC12_FALSE_POSITIVE_BEGIN("-Wrestrict")
    const auto p = dir.write("d" + std::to_string(n++) + ".bin", text(file));
    LV_GCC12_FALSE_POSITIVE_END
    EXPECT_EQ(programmer.OpenFlashFile(p), flash::code::kFileError) << "file " << n;
    EXPECT_FALSE(std::filesystem::exists(flash::checksumFilePath(p)));
  }
}

TEST_F(FlashFile, ChecksumFileProblems) {
  const Bytes image = pattern(300);
  const auto path = dir.write("fw.bin", text(image));
  dir.write("fw.sig", "xyz");
  EXPECT_EQ(programmer.OpenFlashFile(path), flash::code::kChecksumMismatch);
  EXPECT_EQ(readText(dir / "fw.sig"), "xyz") << "a checksum file is never replaced";

  // No checksum file to read, and none can be made: its name is a link into a
  // folder that does not exist, which no one, root included, can create through.
  const auto other = dir.write("other/fw.bin", text(image));
  std::filesystem::create_symlink(dir / "missing" / "fw.sig", dir / "other" / "fw.sig");
  EXPECT_EQ(programmer.OpenFlashFile(other), flash::code::kChecksumFileNotCreated);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_F(FlashFile, RawFirmwareBecomesTypeSImage) {
  const Bytes raw = pattern(100);
  const auto path = dir.write("fw.bin", text(raw));
  // A file of the operator's that happens to bear the image's name.
  const auto theirs = dir.write("fw.bin.tmp", "the operator's notes");
  ASSERT_EQ(programmer.OpenFlashFile_BK2047(path), flash::code::kDone);
  EXPECT_EQ(programmer.firmwareSize, 32U + 112U);
  const auto img = programmer.image();
  EXPECT_TRUE(std::equal(flash::layout::kImageMagic.begin(), flash::layout::kImageMagic.end(), img.begin()));
  EXPECT_EQ(UsbHid::wire::get32(img, 4), 4U);
  Bytes padded = raw;
  padded.resize(112, 0);
  EXPECT_EQ(UsbHid::wire::get32(img, 8), flash::CalChecksum(padded));
  for (std::size_t i = 12; i < 32; ++i) EXPECT_EQ(img[i], 0xFF);
  EXPECT_TRUE(std::equal(padded.begin(), padded.end(), img.begin() + 32));
  // The image is loaded from memory: the operator's file stays as it was, and
  // the checksum file is the raw file's.
  EXPECT_EQ(testsupport::readText(theirs), "the operator's notes");
  EXPECT_TRUE(std::filesystem::exists(dir / "fw.bin.sig"));
  ASSERT_EQ(programmer.m_Sections.size(), 1U);
  EXPECT_EQ(programmer.m_Sections[0].SizeInBytes, 144U);
  EXPECT_GE(clock.slept(), std::chrono::milliseconds(200));

  // A multiple of 28 is not padded.
  const auto p56 = dir.write("f56.bin", text(pattern(56)));
  ASSERT_EQ(programmer.OpenFlashFile_BK2047(p56), flash::code::kDone);
  EXPECT_EQ(programmer.firmwareSize, 32U + 56U);
}

TEST_F(FlashFile, TypeSHeaderOfOneHundredBytesByHand) {
  Bytes raw(100);
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i);
  const Bytes image = flash::buildTypeSImage(raw);
  ASSERT_EQ(image.size(), 144U);
  // Magic, 4 blocks of 28 bytes, the rotating checksum of bytes 0..99 and 12 zeros, filler.
  const Bytes header{0xF5, 0x68, 0xE3, 0xA9, 0x04, 0x00, 0x00, 0x00, 0x62, 0x1E, 0x49, 0x37,
                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 32), header);
  EXPECT_EQ(image[32 + 99], 99);
  EXPECT_EQ(Bytes(image.begin() + 132, image.end()), Bytes(12, 0));
}

TEST_F(FlashFile, RawFirmwareTooLargeForTheBlockIsRefusedNotTruncated) {
  ScriptedUi ui;
  platform::ScopedUi scopedUi(ui);
  // The largest raw firmware whose image fills the firmware block exactly or less.
  const std::uint32_t fits = (0x24000 - 32) / 28 * 28;
  const auto ok = dir.write("ok.bin", text(pattern(fits)));
  ASSERT_EQ(programmer.OpenFlashFile_BK2047(ok), flash::code::kDone);
  EXPECT_LE(programmer.firmwareSize, 0x24000U);
  EXPECT_TRUE(ui.messages().empty());
  for (std::uint32_t size : {fits + 1, 0x24000U, 0x30000U}) {
    const auto p = dir.write("big" + std::to_string(size) + ".bin", text(pattern(size)));
    EXPECT_EQ(programmer.OpenFlashFile_BK2047(p), flash::code::kExceedsFirmwareBlock) << size;
    EXPECT_FALSE(std::filesystem::exists(p.string() + ".tmp"));
  }
  ASSERT_EQ(ui.messages().size(), 3U);
  EXPECT_EQ(ui.messages()[0].text, "File size exceeds firmware block");
  EXPECT_EQ(ui.messages()[0].caption, "File Size Invalid");
  // A raw firmware longer than 0x20100 bytes that fits is taken whole.
  const auto mid = dir.write("mid.bin", text(pattern(0x20101)));
  ASSERT_EQ(programmer.OpenFlashFile_BK2047(mid), flash::code::kDone);
  EXPECT_EQ(programmer.firmwareSize, flash::typeSImageBytes(0x20101));
  EXPECT_EQ(UsbHid::wire::get32(programmer.image(), 4), (0x20101U + 27) / 28);
  EXPECT_EQ(programmer.OpenFlashFile_BK2047(dir.write("e.bin", "")), flash::code::kEmpty);
}

}  // namespace
