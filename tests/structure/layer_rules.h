#pragma once
// The station's layers, lowest first, and the two rules the tree keeps: a file
// includes nothing from a layer above its own, and only the hidraw backend
// makes device system calls (ioctl). Read from the source text alone, so that a
// planted include or call shows without building it.

#include <filesystem>
#include <string>
#include <vector>

namespace structure {

// Every break of the rules in the tree below `root` (its src/ and sim/), one
// line each: the file, the line number and what it broke.
std::vector<std::string> layerViolations(const std::filesystem::path& root);

}  // namespace structure
