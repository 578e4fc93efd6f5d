#include "engine/items/kept_files.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "device/controller/lumivane_device.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace testprogram::testitem {
namespace {

// "<stem>-<serial>-": the start every kept file of that controller's has.
std::string namePrefix(std::string_view stem, std::uint32_t serialNo) {
  return std::string(stem) + "-" + std::to_string(serialNo) + "-";
}

}  // namespace

std::uint32_t KeptFileSerial(const lv_device::LumivaneDevice& device) { return device.serialNo(); }

std::filesystem::path KeptFilePath(std::string_view stem, std::uint32_t serialNo,
                                   std::string_view extension) {
  const platform::LocalTime t = platform::clock().localTime();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  const std::string base = namePrefix(stem, serialNo) + stamp;
  const std::filesystem::path folder = platform::keptFolder();
  std::filesystem::path path = folder / (base + std::string(extension));
  // A link counts as taken even when it points nowhere, so that a save never
  // writes through one.
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(path, ec)); ++n)
    path = folder / (base + "-" + std::to_string(n) + std::string(extension));
  return path;
}

std::vector<std::filesystem::path> KeptBackups(std::optional<std::uint32_t> serialNo) {
  return KeptFiles(kBackupStem, kBackupExtension, serialNo);
}

std::vector<std::filesystem::path> KeptFiles(std::string_view stem, std::string_view extension,
                                             std::optional<std::uint32_t> serialNo) {
  std::vector<std::filesystem::path> found;
  std::filesystem::path folder;
  try {
    folder = platform::keptFolder();
  } catch (const std::runtime_error&) {
    // Said at start-up, and by every item that needs the folder.
    return found;
  }
  // The name's own start, so that the backups of serial 12 are not those of 123.
  const std::string prefix = serialNo ? namePrefix(stem, *serialNo) : std::string(stem) + "-";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const std::string name = it->path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(extension)) found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace testprogram::testitem
