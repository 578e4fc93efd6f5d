#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/crypto.h"
#include "platform/system_calls.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
// As any file the station makes: the user's umask decides who else may read it.
constexpr mode_t kNewFileMode = 0666;
// A clash of 64 random bits means someone is guessing; a few tries are plenty.
constexpr int kNameTries = 4;
// A file that keeps coming and going under the station's hands is someone's doing.
constexpr int kOpenTries = 4;

// Owns the descriptor of the fresh file and removes the file unless kept.
class FreshFile {
 public:
  FreshFile() = default;
  ~FreshFile() {
    fd_.reset();
    if (!kept_ && !path_.empty()) ::unlink(path_.c_str());
  }
  FreshFile(const FreshFile&) = delete;
  FreshFile& operator=(const FreshFile&) = delete;

  ReplaceResult create(const fs::path& target) {
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
      const auto suffix = crypto::randomBytes(8);
      if (!suffix.ok()) return {ReplaceStep::Create, suffix.error()};
      fs::path candidate = target;
      candidate += ".";
      candidate += crypto::toHex(suffix.value());
      candidate += ".part";
      OwnedFd fd(::open(candidate.c_str(), kNewFileFlags, kNewFileMode));
      if (fd.valid()) {
        fd_ = std::move(fd);
        path_ = std::move(candidate);
        return {};
      }
      if (errno != EEXIST) return {ReplaceStep::Create, errnoText(errno)};
    }
    return {ReplaceStep::Create, "no unused temporary name beside " + target.string()};
  }

  ReplaceResult write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return {ReplaceStep::Write, errnoText(errno)};
      }
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    // On the disk before it replaces anything: a power cut must not leave the
    // target renamed to an empty file.
    if (::fsync(fd_.get()) != 0) return {ReplaceStep::Write, errnoText(errno)};
    // Data a failed close loses is a failed write too.
    if (!fd_.close()) return {ReplaceStep::Write, errnoText(errno)};
    return {};
  }

  ReplaceResult renameOnto(const fs::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return {ReplaceStep::Rename, errnoText(errno)};
    kept_ = true;
    return {};
  }

 private:
  OwnedFd fd_;
  fs::path path_;
  bool kept_ = false;
};

}  // namespace

ReplaceResult replaceFile(const fs::path& target, std::span<const std::uint8_t> bytes) {
  FreshFile fresh;
  if (auto r = fresh.create(target); !r.ok()) return r;
  if (auto r = fresh.write(bytes); !r.ok()) return r;
  return fresh.renameOnto(target);
}

ReplaceResult replaceFile(const fs::path& target, std::string_view text) {
  return replaceFile(target, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Result<OwnedFd> openForWriting(const fs::path& file, WriteOpening how) {
  using Opened = Result<OwnedFd>;
  const int append = how == WriteOpening::Append ? O_APPEND : 0;
  // An existing file and a new one are tried in turn: a file made or removed by
  // someone else between the two is met by the next try.
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    OwnedFd fd(::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | append));
    if (fd.valid()) {
      struct stat st {};
      if (::fstat(fd.get(), &st) != 0) return Opened::failure(errnoText(errno));
      if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return Opened::failure("it is not a file");
      // A second name of a file is no file of the station's making: whoever could
      // make it there chose the file it names, as a symbolic link would.
      if (S_ISREG(st.st_mode) && st.st_nlink > 1)
        return Opened::failure("it is a hard link to another file, which the station never writes through");
      // Emptied only once it is known for a file: a device keeps what it is.
      const bool empties = how == WriteOpening::Empty && S_ISREG(st.st_mode);
      const int flags = ::fcntl(fd.get(), F_GETFL);
      if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0 ||
          (empties && ::ftruncate(fd.get(), 0) != 0)) {
        return Opened::failure(errnoText(errno));
      }
      return Opened::success(std::move(fd));
    }
    if (errno == ELOOP) {
      struct stat st {};
      return Opened::failure(::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)
                                 ? "it is a symbolic link, which the station never writes through"
                                 : errnoText(ELOOP));
    }
    if (errno != ENOENT) {
      return Opened::failure(errnoText(errno));
    }
    OwnedFd made(::open(file.c_str(), kNewFileFlags | append, kNewFileMode));
    if (made.valid()) return Opened::success(std::move(made));
    if (errno != EEXIST) {
      return Opened::failure(errnoText(errno));
    }
  }
  return Opened::failure("it kept appearing and vanishing while it was opened");
}

Result<void> createEmptyFile(const fs::path& file) {
  OwnedFd fd(::open(file.c_str(), kNewFileFlags, kNewFileMode));
  if (!fd.valid() || !fd.close()) return Result<void>::failure(errnoText(errno));
  return Result<void>::success();
}

}  // namespace platform
