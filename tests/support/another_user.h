#pragma once
// Files that belong to someone else: the station must refuse to run or read them as
// its own. Handing a file over takes root, as CI runs; elsewhere the cases that need
// it are skipped.

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>

namespace testsupport {

// Nobody on a test machine: a user id no account has.
inline constexpr uid_t kAnotherUser = 4242;

// Gives `file` to kAnotherUser; a symbolic link itself, not what it leads to.
// False when this process may not.
inline bool handToAnotherUser(const std::filesystem::path& file) {
  return ::lchown(file.c_str(), kAnotherUser, static_cast<gid_t>(-1)) == 0;
}

}  // namespace testsupport
