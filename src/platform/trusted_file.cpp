#include "platform/trusted_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <span>

#include "platform/crypto.h"
#include "platform/name_walk.h"
#include "platform/system_calls.h"

namespace platform {
namespace {

std::string named(std::string_view what, const std::filesystem::path& file) {
  return std::string(what) + " " + file.string();
}

bool stationOrRoot(std::uint32_t owner, std::uint32_t stationUser) {
  return owner == stationUser || owner == 0;
}

std::string notTheStations(std::uint32_t owner, std::uint32_t stationUser) {
  return "belongs to user " + std::to_string(owner) + ", not to the station's user " +
         std::to_string(stationUser) + " or root";
}

// Every link met on the way to `file`, in a folder of its name or in the chain of
// links its last part starts: who made a link chose where it leads, so each must be
// the station's user's or root's. What is missing or cannot be reached on the way
// is left to the open that follows to report.
std::string judgeLinksOnTheWay(std::string_view what, const std::filesystem::path& file) {
  const auto station = static_cast<std::uint32_t>(::geteuid());
  bool firstLink = true;
  const NameWalk walk = walkName(file, [&](const NameStep& step) -> std::string {
    if (!S_ISLNK(step.status.st_mode)) return {};
    // The name's own last part, before any link: the file named is itself a link.
    const bool itself = firstLink && step.last;
    firstLink = false;
    if (stationOrRoot(step.status.st_uid, station)) return {};
    const std::string why = notTheStations(step.status.st_uid, station);
    return itself ? named(what, file) + " is refused: it is a link that " + why
                  : named(what, file) + " is refused: the link " + step.path.string() + " on its way " + why;
  });
  return walk.refusal;
}

std::string cannotRead(std::string_view what, const std::filesystem::path& file, std::string_view why) {
  return named(what, file) + " cannot be read: " + std::string(why);
}

}  // namespace

std::string modeText(std::uint32_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string judgeFileOwnership(std::string_view what, const std::filesystem::path& file,
                               std::uint32_t owner, std::uint32_t mode, std::uint32_t stationUser) {
  if (!stationOrRoot(owner, stationUser))
    return named(what, file) + " is refused: it " + notTheStations(owner, stationUser);
  if ((mode & (S_IWGRP | S_IWOTH)) != 0)
    return named(what, file) + " is refused: group or others may write it (mode " + modeText(mode) + ")";
  return {};
}

TrustedFileText readTrustedFile(std::string_view what, const std::filesystem::path& file,
                                std::size_t maxBytes) {
  TrustedFileText read;
  // Non-blocking, so that a FIFO in the file's place cannot hold the station; the
  // descriptor is only read once it shows a plain file.
  const OwnedFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) {
    const int error = errno;
    read.missing = error == ENOENT;
    read.error = read.missing ? named(what, file) + " is missing" : cannotRead(what, file, errnoText(error));
    return read;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    read.error = cannotRead(what, file, "it is not a plain file");
    return read;
  }
  read.mode = st.st_mode;
  read.error = judgeLinksOnTheWay(what, file);
  if (read.error.empty())
    read.error = judgeFileOwnership(what, file, st.st_uid, st.st_mode, static_cast<std::uint32_t>(::geteuid()));
  if (!read.error.empty()) return read;
  // The size is the file's word: checked before it sizes a buffer, and the read is
  // held to the same bound in case the file grows meanwhile.
  const std::string tooLarge =
      cannotRead(what, file, "it is larger than " + std::to_string(maxBytes) + " bytes");
  if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    read.error = tooLarge;
    return read;
  }
  // One buffer of the file's size, so that no grown copy of the text is left behind.
  read.text.reserve(static_cast<std::size_t>(st.st_size) + 1);
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      read.error = cannotRead(what, file, errnoText(errno));
    } else if (read.text.size() + static_cast<std::size_t>(n) > maxBytes) {
      read.error = tooLarge;
    }
    if (!read.error.empty()) {
      crypto::cleanse(read.text);
      read.text.clear();
      break;
    }
    read.text.append(chunk, static_cast<std::size_t>(n));
  }
  crypto::cleanse(std::span(reinterpret_cast<std::uint8_t*>(chunk), sizeof chunk));
  return read;
}

namespace {

// The rule of refuseUntrustedProgram and refuseUntrustedFile; `use` says what the
// station would have done with the file ("cannot be started").
std::string refuseUntrusted(std::string_view what, const std::filesystem::path& file, std::string_view use) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    const int error = errno;
    return error == ENOENT ? named(what, file) + " is missing"
                           : named(what, file) + " " + std::string(use) + ": " + errnoText(error);
  }
  if (!S_ISREG(st.st_mode)) return named(what, file) + " " + std::string(use) + ": it is not a plain file";
  if (std::string refusal = judgeLinksOnTheWay(what, file); !refusal.empty()) return refusal;
  return judgeFileOwnership(what, file, st.st_uid, st.st_mode, static_cast<std::uint32_t>(::geteuid()));
}

}  // namespace

std::string refuseUntrustedProgram(std::string_view what, const std::filesystem::path& file) {
  return refuseUntrusted(what, file, "cannot be started");
}

std::string refuseUntrustedFile(std::string_view what, const std::filesystem::path& file) {
  return refuseUntrusted(what, file, "cannot be used");
}

}  // namespace platform
