/*
 * Turns error numbers into text and gives up owned descriptors.
 */
#include "platform/system_calls.h"

#include <unistd.h>

#include <system_error>

namespace platform {

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

void OwnedFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool OwnedFd::close() {
  const int fd = fd_;
  // Cleared first, so the destructor never retries a failed close.
  fd_ = -1;
  return fd < 0 || ::close(fd) == 0;
}

}  // namespace platform
