#pragma once
// A station folder laid out as scripts/run-demo.sh lays it out: the demo keys,
// every demo controller configuration and one shipped demo program; and the
// station executable started in it on a simulated profile.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/temp_dir.h"

namespace e2e {

inline void layOutDemoStation(const TempDir& dir, const std::string& programFile) {
  const std::filesystem::path source = LV_SOURCE_DIR;
  std::filesystem::copy_file(source / "data/keys.ini", dir / "keys.ini");
  std::filesystem::copy(source / "data/conf", dir / "conf");
  std::filesystem::copy_file(source / "data/programs" / programFile, dir / programFile);
}

// lumivane-station with `args`, on LUMIVANE_HID=`hid`, in the station folder `dir`.
inline platform::ProcessResult runStation(const TempDir& dir, const std::string& hid,
                                          const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/env", "LUMIVANE_HID=" + hid,
                                "LUMIVANE_STATION_DIR=" + dir.path().string(),
                                "QT_QPA_PLATFORM=offscreen", LV_STATION_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return platform::runProcess(argv, dir.path(), std::chrono::seconds(60));
}

}  // namespace e2e
