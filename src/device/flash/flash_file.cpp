// Loading firmware files into the programmer.
#include <algorithm>
#include <fstream>

#include "device/flash/checksum_file.h"
#include "device/flash/checksums.h"
#include "device/flash/flash.h"
#include "device/flash/flash_map.h"
#include "device/flash/image_layout.h"
#include "platform/clock.h"
#include "platform/ui_services.h"

namespace flash {

namespace {

// Reads at most `limit` bytes of the file into `out`; false when it cannot be
// opened or read.
bool readUpTo(const std::filesystem::path& path, std::size_t limit, std::vector<std::uint8_t>& out,
              std::size_t& count) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.resize(std::max(out.size(), limit));
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(limit));
  if (in.bad()) return false;
  count = static_cast<std::size_t>(in.gcount());
  return true;
}

}  // namespace

Flash::Flash() : flashBuffer(kBufferBytes, 0) {
  std::fill_n(flashBuffer.begin(), 4, 0xFF);
}

std::int32_t Flash::OpenFlashFile(const std::filesystem::path& path) {
  // One byte more than the largest image tells an oversized file apart.
  std::vector<std::uint8_t> file;
  std::size_t count = 0;
  if (!readUpTo(path, kBufferBytes, file, count)) return code::kFileError;
  return loadImage(std::span<const std::uint8_t>(file).first(count), path);
}

std::int32_t Flash::loadImage(std::span<const std::uint8_t> file,
                              const std::filesystem::path& imageName) {
  const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(file.size(), kBufferBytes));
  std::copy_n(file.begin(), count, flashBuffer.begin());
  m_FileSize = count;
  if (count > kMaxImageBytes) return code::kTooBig;
  if (count == 0) return code::kEmpty;

  const auto bytes = std::span<const std::uint8_t>(flashBuffer).first(count);
  ImageLayout layout = readImageLayout(bytes);
  if (layout.status == LayoutStatus::Damaged) return code::kFileError;

  m_Sections.clear();
  if (layout.status == LayoutStatus::Table) {
    if (!targetAccepts(layout.target, ControllerType())) return code::kRefused;
    m_Sections = std::move(layout.sections);
    firmwareSize = layout.firmwareSize;
  } else {
    firmwareSize = count;
    FwSection whole;
    whole.Type = FwSection::kWholeImage;
    whole.Address = 0;
    whole.Checked = true;
    whole.SizeInBytes = firmwareSize;
    m_Sections.push_back(whole);
  }

  m_ComputedFileChecksum = misrOf(bytes);
  for (FwSection& s : m_Sections) {
    if (s.Address >= firmwareSize) {
      s.ChecksumFromFile = 0;
      continue;
    }
    const std::uint32_t end =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{s.Address} + s.SizeInBytes, firmwareSize));
    s.ChecksumFromFile = misrOf(bytes.subspan(s.Address, end - s.Address));
  }
  if (m_ComputedFileChecksum == 0) return code::kChecksumMismatch;

  std::int32_t result = code::kDone;
  switch (checkChecksumFile(imageName, m_ComputedFileChecksum, m_ExpectedFileChecksum)) {
    case ChecksumFileResult::Match:
    case ChecksumFileResult::Created: result = code::kDone; break;
    case ChecksumFileResult::Mismatch: result = code::kChecksumMismatch; break;
    case ChecksumFileResult::CannotCreate: return code::kChecksumFileNotCreated;
    case ChecksumFileResult::CannotRead: return code::kFileError;
  }
  if (!m_Sections.empty() && m_Sections[0].Type == FwSection::kWholeImage)
    m_Sections[0].ChecksumFromFile = static_cast<std::uint16_t>(m_ExpectedFileChecksum);
  return result;
}

std::int32_t Flash::OpenFlashFile_BK2047(const std::filesystem::path& path) {
  // The largest raw firmware whose padded image still fits the firmware
  // block; a longer one would reach into the recovery image.
  constexpr std::uint32_t kMaxRaw =
      (layout::kFirmwareBlockBytes - layout::kImageHeaderBytes) / layout::kImageBlockBytes *
      layout::kImageBlockBytes;
  std::vector<std::uint8_t> raw;
  std::size_t count = 0;
  if (!readUpTo(path, kMaxRaw + 1, raw, count)) return code::kFileError;
  if (count > kMaxRaw) {
    platform::ui().message("File size exceeds firmware block", "File Size Invalid");
    return code::kExceedsFirmwareBlock;
  }
  if (count == 0) return code::kEmpty;
  raw.resize(count);
  const std::vector<std::uint8_t> image = buildTypeSImage(raw);

  // The image is loaded from memory under the name "<raw file>.tmp", which
  // gives it the raw file's checksum file (fw.bin -> fw.bin.sig); no file of
  // that name is written beside the operator's firmware, so none of theirs is
  // replaced and none is left behind.
  std::filesystem::path imageName = path;
  imageName += ".tmp";
  constexpr std::int64_t kBeforeImageLoadMs = 200;
  platform::clock().sleepMs(kBeforeImageLoadMs);
  return loadImage(image, imageName);
}

}  // namespace flash
