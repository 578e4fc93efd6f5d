#pragma once
// The failure the parameter model throws. Callers catch it around a lookup or a
// whole step; the code tells an unknown name (or an empty model) from a value the
// entry does not take.

#include <exception>
#include <string>
#include <utility>

namespace parameters {

class ParameterError : public std::exception {
 public:
  static constexpr int kUnknownName = 1;  // empty model, or the name is not indexed
  static constexpr int kBadValue = 2;     // outside the limits, or not a number

  ParameterError(int code, std::string message)
      : code_(code), message_(std::move(message)) {}

  int code() const noexcept { return code_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  int code_;
  std::string message_;
};

}  // namespace parameters
