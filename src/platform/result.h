#pragma once
// A value or the reason there is none: the one form in which the station's own
// functions answer "this, or why not" (std::expected comes only with C++23).

#include <optional>
#include <string>
#include <utility>

namespace platform {

template <class T>
class Result {
 public:
  static Result success(T value) { return Result(std::move(value), {}); }
  static Result failure(std::string error) { return Result(std::nullopt, std::move(error)); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Only valid when ok().
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  const T& operator*() const& { return *value_; }
  const T* operator->() const { return &*value_; }
  // Empty when ok().
  const std::string& error() const { return error_; }

 private:
  Result(std::optional<T> value, std::string error) : value_(std::move(value)), error_(std::move(error)) {}
  std::optional<T> value_;
  std::string error_;
};

// A step that answers no value: done, or the reason it is not.
template <>
class Result<void> {
 public:
  static Result success() { return Result(false, {}); }
  // A failure stays one even when no reason could be put into words.
  static Result failure(std::string error) { return Result(true, std::move(error)); }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // Empty when ok().
  const std::string& error() const { return error_; }

 private:
  Result(bool failed, std::string error) : failed_(failed), error_(std::move(error)) {}
  bool failed_;
  std::string error_;
};

}  // namespace platform
