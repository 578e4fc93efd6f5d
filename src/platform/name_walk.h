#pragma once
// A name resolved the way the system resolves it, part by part, so that the
// station can judge what the system would pass through on its way: each folder,
// and each symbolic link, which whoever made it pointed where they chose.

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// One entry met on the way: `path` as reached (through the links resolved so
// far), what lstat gave for it, and whether it stands last in the name (a link
// there leads on to what the name stands for).
struct NameStep {
  const std::filesystem::path& path;
  const struct stat& status;
  bool last;
};

struct NameWalk {
  std::string refusal;                 // what the judge said; the walk stopped there
  std::string error;                   // why the system could not go on (names the entry)
  std::filesystem::path reached;       // the deepest entry that is there, links resolved
  std::vector<std::string> missing;    // the parts after it that are not there, in order
};

// Resolves `name` (made absolute against the current folder) and hands every entry
// met to `judge`, links before they are followed; stops at the first refusal, at
// the first part that is missing, or at an error (40 links among them).
NameWalk walkName(const std::filesystem::path& name, const std::function<std::string(const NameStep&)>& judge);

}  // namespace platform
