// Firmware files: a BIN image (with or without its section table), a raw firmware
// turned into a type S image, and the checksum file beside each. What the loader
// keeps lies inside what it read, and a raw firmware's image holds it whole.
#include <algorithm>
#include <filesystem>
#include <string>

#include "device/flash/checksum_file.h"
#include "device/flash/checksums.h"
#include "device/flash/flash.h"
#include "device/flash/flash_map.h"
#include "device/flash/image_layout.h"
#include "fuzz_support.h"

namespace {

namespace layout = flash::layout;
constexpr const char* kTypes[] = {"S", "T", "R", "U"};

// Tests two directions: arbitrary text may be refused but must not give a value above 0xFFFF, and
// a formatted value must be accepted and come back unchanged.
void checkChecksumText(std::string_view text, std::uint16_t value) {
  if (const auto parsed = flash::parseChecksum(text)) {
    fuzz::check(*parsed <= 0xFFFF, "a checksum file reads more than four digits");
  }
  const auto back = flash::parseChecksum(flash::formatChecksum(value));
  fuzz::check(back && *back == value, "a written checksum reads back as another");
}

// Builds the image in memory and compares it with its own header and with the raw bytes,
// independently of the file loading that follows.
void checkRawImage(std::span<const std::uint8_t> raw) {
  const auto image = flash::buildTypeSImage(raw);
  fuzz::check(image.size() == flash::typeSImageBytes(static_cast<std::uint32_t>(raw.size())),
              "a type S image has another size than its rule gives");
  // The two conditions together forbid a spare block: one byte more than a block must give two
  // blocks, not three, and an empty firmware leaves the header alone.
  fuzz::check((image.size() - layout::kImageHeaderBytes) % layout::kImageBlockBytes == 0 &&
                  image.size() - layout::kImageHeaderBytes < raw.size() + layout::kImageBlockBytes,
              "a type S image is not the raw firmware padded to whole blocks");
  fuzz::check(std::equal(raw.begin(), raw.end(), image.begin() + layout::kImageHeaderBytes),
              "a type S image does not hold its raw firmware");
  const auto header = flash::readImageHeader(image);
  // Must stay ahead of the checks below, which read through the optional.
  fuzz::check(header.has_value(), "a type S image has no header");
  fuzz::check(header->blockCount ==
                  (image.size() - layout::kImageHeaderBytes) / layout::kImageBlockBytes,
              "a type S image header counts other blocks");
  // The checksum covers the blocks with their padding, but not the header that stores it.
  fuzz::check(header->checksum ==
                  flash::CalChecksum(std::span(image).subspan(layout::kImageHeaderBytes)),
              "a type S image header holds another checksum");
}

// Any listed failure code is a valid outcome for random input. The sizes and checksums are
// compared only after kDone, since a failed load promises nothing about them here.
void checkLoaded(const flash::Flash& f, std::int32_t result, std::size_t fileBytes) {
  namespace code = flash::code;
  const bool known = result == code::kDone || result == code::kFileError || result == code::kTooBig ||
                     result == code::kEmpty || result == code::kChecksumMismatch ||
                     result == code::kChecksumFileNotCreated || result == code::kRefused ||
                     result == code::kExceedsFirmwareBlock;
  fuzz::check(known, "a firmware load ends with an unknown code " + std::to_string(result));
  if (result != code::kDone) return;
  fuzz::check(f.m_FileSize <= fileBytes && f.firmwareSize <= f.m_FileSize,
              "a loaded image is larger than its file");
  fuzz::check(f.image().size() == f.firmwareSize, "the loaded image is not the firmware size");
  fuzz::check(f.m_ComputedFileChecksum == f.m_ExpectedFileChecksum,
              "a loaded image passed with another checksum than its checksum file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setUpStation();
  fuzz::Input input(data, size);
  // Bit 0 chooses a raw firmware, bit 1 writes a checksum file, and bits 2 and 3 pick the
  // controller type. A mode of 0x0B is thus a raw firmware with a checksum file and type "R".
  const std::uint8_t mode = input.byte();
  const std::uint16_t checksum = input.u16();
  const std::string_view sigText = input.piece();
  const auto file = input.rest();
  checkChecksumText(sigText, checksum);

  const bool raw = (mode & 1) != 0;
  const auto name = fuzz::scratchFolder() / (raw ? "fw.raw" : "fw.bin");
  // For a raw firmware the checksum file belongs to the name with ".tmp" added, fw.raw.tmp, not to
  // fw.raw itself.
  const auto sig = flash::checksumFilePath(raw ? std::filesystem::path(name.string() + ".tmp") : name);
  std::error_code ec;
  // The scratch folder outlives a single input, so a checksum file left by an earlier one would
  // decide this result. The error code keeps a missing file from throwing.
  std::filesystem::remove(sig, ec);
  if ((mode & 2) != 0) fuzz::writeScratch(sig.filename().string(), fuzz::asBytes(sigText));

  flash::Flash f;
  f.ControllerType(kTypes[(mode >> 2) & 3]);
  if (raw) {
    checkRawImage(file);
    fuzz::writeScratch(name.filename().string(), file);
    const std::int32_t result = f.OpenFlashFile_BK2047(name);
    // The limit is the size of the image built from the raw file, which is larger than the file by
    // the header and padding.
    checkLoaded(f, result, flash::typeSImageBytes(static_cast<std::uint32_t>(file.size())));
  } else {
    // The bytes are handed over from memory and no fw.bin is written here; the name ties the load
    // to the checksum file prepared above.
    const std::int32_t result = f.loadImage(file, name);
    checkLoaded(f, result, file.size());
  }
  return 0;
}
