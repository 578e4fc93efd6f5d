/*
 * Fills a folder from the source tree's data directory. The folder must exist and hold none of the
 * copied files yet, since the copies throw on a missing or occupied target.
 */
#include "support/demo_station.h"

#include <string>

namespace testsupport {

namespace fs = std::filesystem;

void layOutDemoStation(const fs::path& folder, std::string_view program) {
  const fs::path source = LV_SOURCE_DIR;
  const fs::path programs = source / "data/programs";
  fs::copy_file(source / "data/keys.ini", folder / "keys.ini");
  fs::permissions(folder / "keys.ini", fs::perms::owner_read | fs::perms::owner_write);
  fs::copy(source / "data/conf", folder / "conf");
  fs::copy_file(programs / "demo_config.ini", folder / "config.ini");
  const std::string scrambled = std::string(program) + ".lvcf.encp";
  fs::copy_file(programs / scrambled, folder / scrambled);
  // The underscore keeps out the scrambled file, which is already copied and would throw a second
  // time: "demo_pass_" does not match "demo_pass.lvcf.encp".
  const std::string own = std::string(program) + "_";
  for (const auto& entry : fs::directory_iterator(programs)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(own)) fs::copy_file(entry.path(), folder / name);
  }
}

}  // namespace testsupport
