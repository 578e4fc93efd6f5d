#pragma once
// What the layers that call the system themselves share: the system's text for an
// error number, and a descriptor that is closed however its owner's scope ends.

#include <string>
#include <utility>

namespace platform {

// "Permission denied" for EACCES, and so on.
std::string errnoText(int error);

class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd() { reset(); }
  OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Hands the descriptor over (to a stdio stream, say); this object then owns none.
  int release() { return std::exchange(fd_, -1); }
  // Closes it, if open, without a word: for descriptors nothing was written through.
  void reset();
  // Closes it now; false (errno set) when the system reports a failure, which for a
  // written file can mean its data were lost.
  bool close();

 private:
  int fd_ = -1;
};

}  // namespace platform
