#include "device/flash/image_layout.h"

#include <algorithm>
#include <array>
#include <limits>

#include "device/flash/checksums.h"
#include "device/flash/flash_map.h"
#include "device/hid/wire_bytes.h"

namespace flash {

namespace wire = UsbHid::wire;

ImageLayout readImageLayout(std::span<const std::uint8_t> file) {
  ImageLayout layout;
  const std::size_t size = file.size();
  const auto& magic = layout::kTrailerMagic;
  if (size < magic.size() || !std::equal(magic.begin(), magic.end(), file.end() - 4)) {
    layout.firmwareSize = static_cast<std::uint32_t>(size);
    return layout;
  }
  if (size < layout::kTrailerBytes) {
    layout.status = LayoutStatus::Damaged;
    layout.problem = "trailer longer than the file";
    return layout;
  }
  const std::size_t count = file[size - 6];
  layout.target = file[size - 5];
  const std::size_t tableBytes = layout::kSectionEntryBytes * count + layout::kTrailerBytes;
  if (tableBytes > size) {
    layout.status = LayoutStatus::Damaged;
    layout.problem = "section table longer than the file";
    return layout;
  }
  layout.firmwareSize = static_cast<std::uint32_t>(size - tableBytes);
  layout.sections.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t at = size - 15 - layout::kSectionEntryBytes * k;
    const auto lastField = wire::get32(file, at);
    const auto firstField = wire::get32(file, at + 4);
    const auto type = wire::get8(file, at + 8);
    if (!lastField || !firstField || !type) {
      layout.status = LayoutStatus::Damaged;
      layout.sections.clear();
      layout.problem = "section entry past the end of the file";
      return layout;
    }
    const std::uint32_t last = *lastField;
    const std::uint32_t first = *firstField;
    // A size that does not fit 32 bits (first 0, last 0xFFFFFFFF) would wrap to 0.
    const std::uint64_t bytes = std::uint64_t{last} - first + 1;
    if (last < first || bytes > std::numeric_limits<std::uint32_t>::max()) {
      layout.status = LayoutStatus::Damaged;
      layout.sections.clear();
      layout.problem = last < first ? "section ends before it starts" : "section larger than any image";
      return layout;
    }
    FwSection s;
    s.Type = *type;
    s.Address = first;
    s.SizeInBytes = static_cast<std::uint32_t>(bytes);
    s.Checked = false;
    layout.sections.push_back(s);
  }
  layout.status = LayoutStatus::Table;
  return layout;
}

// Target 0 fits no controller, while 3 and everything above 4 fall through to the default and fit
// any letter.
bool targetAccepts(std::uint8_t target, std::string_view letter) {
  switch (target) {
    case 0: return false;
    case 1: return letter == "T" || letter == "R";
    case 2: return letter == "S";
    case 4: return letter == "U";
    default: return true;
  }
}

std::uint32_t typeSImageBytes(std::uint32_t rawBytes) {
  // Rounds up, so one byte over a block costs a whole further block.
  const std::uint32_t blocks = (rawBytes + layout::kImageBlockBytes - 1) / layout::kImageBlockBytes;
  return layout::kImageHeaderBytes + blocks * layout::kImageBlockBytes;
}

std::vector<std::uint8_t> buildTypeSImage(std::span<const std::uint8_t> raw) {
  const std::uint32_t total = typeSImageBytes(static_cast<std::uint32_t>(raw.size()));
  std::vector<std::uint8_t> image(total, 0);
  std::copy(raw.begin(), raw.end(), image.begin() + layout::kImageHeaderBytes);
  const auto firmware = std::span<const std::uint8_t>(image).subspan(layout::kImageHeaderBytes);
  std::array<std::uint8_t, layout::kImageHeaderBytes> header{};
  std::copy(layout::kImageMagic.begin(), layout::kImageMagic.end(), header.begin());
  wire::put32<layout::kHeaderBlockCount>(
      header, static_cast<std::uint32_t>(firmware.size() / layout::kImageBlockBytes));
  wire::put32<layout::kHeaderChecksum>(header, CalChecksum(firmware));
  std::fill(header.begin() + 12, header.end(), layout::kHeaderFiller);
  std::copy(header.begin(), header.end(), image.begin());
  return image;
}

std::optional<ImageHeader> readImageHeader(std::span<const std::uint8_t> header) {
  const auto& magic = layout::kImageMagic;
  if (header.size() < 12 || !std::equal(magic.begin(), magic.end(), header.begin()))
    return std::nullopt;
  const auto blocks = wire::get32(header, layout::kHeaderBlockCount);
  const auto checksum = wire::get32(header, layout::kHeaderChecksum);
  if (!blocks || !checksum) return std::nullopt;
  return ImageHeader{*blocks, *checksum};
}

}  // namespace flash
