#pragma once
// The station folder that scripts/run-demo.sh lays out for a demo program: the
// demo keys (mode 0600, as a production station keeps them), every demo
// controller configuration, the demo settings as config.ini, and the program's
// scrambled file with its own files beside it (those named after it, NAME_*).

#include <filesystem>
#include <string_view>

namespace testsupport {

// Lays out `folder` for the demo program `program` of data/programs/
// (production, demo_pass, demo_fail).
void layOutDemoStation(const std::filesystem::path& folder, std::string_view program);

}  // namespace testsupport
