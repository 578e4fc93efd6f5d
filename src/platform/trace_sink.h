#pragma once
// Where the station's diagnostic trace lines go: standard output unless a test
// installed another sink. Any thread may write; each line arrives in one call.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // Writes one whole line (its line break included). Never fails: a line that
  // cannot be written (no console, closed output) is dropped.
  virtual void write(std::string_view line) = 0;
};

// The process sink: standard output unless a test installed another.
TraceSink& traceSink();

// Installs `sink` as the process sink for the life of this object (tests).
class ScopedTraceSink {
 public:
  explicit ScopedTraceSink(TraceSink& sink);
  ~ScopedTraceSink();
  ScopedTraceSink(const ScopedTraceSink&) = delete;
  ScopedTraceSink& operator=(const ScopedTraceSink&) = delete;

 private:
  TraceSink* previous_;
};

// Keeps every line written to it (tests).
class CapturingTraceSink final : public TraceSink {
 public:
  void write(std::string_view line) override;
  std::vector<std::string> lines() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace platform
