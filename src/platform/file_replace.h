#pragma once
// The one way the station replaces a file it writes whole (golden-limit file, saved
// parameter files, program files): the new content goes to a fresh file beside the
// target, under a name nobody can guess, created exclusively so that neither a
// planted file nor a symbolic link of that name is ever opened; it is written,
// flushed to the disk and closed with every step checked, and only then renamed over
// the target. A failure on the way leaves the older target as it was and removes
// the fresh file; a symbolic link at the target itself is replaced, never followed.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The step a replacement stopped at.
enum class ReplaceStep { Done, Create, Write, Rename };

struct ReplaceResult {
  ReplaceStep failed = ReplaceStep::Done;
  // The system's reason when a step failed (the callers name the file).
  std::string error;

  bool ok() const { return failed == ReplaceStep::Done; }
};

ReplaceResult replaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
ReplaceResult replaceFile(const std::filesystem::path& target, std::string_view text);

// Makes `file` as a new empty file; fails when anything of that name exists already
// (a file, a folder or a symbolic link), so nothing there is ever emptied.
// The system's reason in `why` on failure.
bool createEmptyFile(const std::filesystem::path& file, std::string& why);

}  // namespace platform
