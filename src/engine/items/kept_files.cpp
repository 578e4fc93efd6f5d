#include "engine/items/kept_files.h"

#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/paths.h"

namespace testprogram::testitem {

std::filesystem::path KeptFilePath(std::string_view stem, std::uint32_t serialNo,
                                   std::string_view extension) {
  const platform::LocalTime t = platform::clock().localTime();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  const std::string base = std::string(stem) + "-" + std::to_string(serialNo) + "-" + stamp;
  const std::filesystem::path folder = platform::keptFolder();
  std::filesystem::path path = folder / (base + std::string(extension));
  // A link counts as taken even when it points nowhere, so that a save never
  // writes through one.
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(path, ec)); ++n)
    path = folder / (base + "-" + std::to_string(n) + std::string(extension));
  return path;
}

}  // namespace testprogram::testitem
