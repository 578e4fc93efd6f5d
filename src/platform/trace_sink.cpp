#include "platform/trace_sink.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

class StdoutTraceSink final : public TraceSink {
 public:
  void write(std::string_view line) override {
    // One stdio call per line: stdio locks the stream for it, so lines written
    // by different threads never interleave.
    if (std::fwrite(line.data(), 1, line.size(), stdout) == line.size()) std::fflush(stdout);
    std::clearerr(stdout);
  }
};

std::atomic<TraceSink*>& installed() {
  static std::atomic<TraceSink*> current{nullptr};
  return current;
}

}  // namespace

TraceSink& traceSink() {
  if (TraceSink* sink = installed().load()) return *sink;
  static StdoutTraceSink standardOutput;
  return standardOutput;
}

ScopedTraceSink::ScopedTraceSink(TraceSink& sink) : previous_(installed().exchange(&sink)) {}
ScopedTraceSink::~ScopedTraceSink() { installed().store(previous_); }

void CapturingTraceSink::write(std::string_view line) {
  std::lock_guard guard(mutex_);
  lines_.emplace_back(line);
}

std::vector<std::string> CapturingTraceSink::lines() const {
  std::lock_guard guard(mutex_);
  return lines_;
}

}  // namespace platform
