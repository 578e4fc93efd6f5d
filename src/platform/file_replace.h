#pragma once
// The one way the station replaces a file it writes whole (golden-limit file, saved
// parameter files, program files): the new content goes to a fresh file beside the
// target, under a name nobody can guess, created exclusively so that neither a
// planted file nor a symbolic link of that name is ever opened; it is written,
// flushed to the disk and closed with every step checked, and only then renamed over
// the target. A failure on the way leaves the older target as it was and removes
// the fresh file; a symbolic link at the target itself is replaced, never followed.
// A file written in place (the datalog) is opened by openForWriting, which never
// follows a link either.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/system_calls.h"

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

// How a file the station keeps writing in place is opened.
enum class WriteOpening { Append, Empty };

// Opens `file` to append to or emptied, never through a symbolic link: an existing
// file is opened without following one, and a FIFO in its place is refused rather
// than waited on; a missing one is created exclusively, so that nothing
// planted meanwhile is opened instead. A file of several names (a hard link) is
// refused as a symbolic link is. Otherwise the reason ("it is a symbolic link,
// which the station never writes through", or the system's reason).
Result<OwnedFd> openForWriting(const std::filesystem::path& file, WriteOpening how);

// Makes `file` as a new empty file; fails when anything of that name exists already
// (a file, a folder or a symbolic link), so nothing there is ever emptied.
Result<void> createEmptyFile(const std::filesystem::path& file);

}  // namespace platform
