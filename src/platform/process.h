#pragma once
// Starts an external program (the image tool, the dispatch tool) from an argument
// list, never through a shell, with no input, and collects what it prints.

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct ProcessResult {
  bool started = false;   // the program was found and began to run
  int exitCode = -1;      // its exit status; -1 when it did not exit on its own
  bool timedOut = false;  // it outran the time-out and was killed with its process group
  std::string output;     // standard output and standard error, interleaved as written
  std::string error;      // why it could not start or did not end normally; empty otherwise

  bool succeeded() const { return started && !timedOut && exitCode == 0; }
};

// Output kept per run; more is read (so the program never blocks) and dropped.
inline constexpr std::size_t kMaxProcessOutput = 4 * 1024 * 1024;

// Runs argv[0] (a path: no search of PATH; a relative one is taken from
// `workingFolder`) with the arguments argv[1..] in `workingFolder` (the current
// folder when empty), standard input from /dev/null, in a process group of its own.
// Returns when the program has ended, or kills the group at `timeout` and reaps it.
// The time-out runs on real time: the program is a real process whatever clock the
// station runs on. A program that exits while children it left behind still hold its
// output open is not waited for beyond its own exit.
ProcessResult runProcess(std::span<const std::string> argv,
                         const std::filesystem::path& workingFolder,
                         std::chrono::milliseconds timeout);

// How the station starts the external tools: runProcess, unless a test put a
// runner of its own in place (one that plays the tool on the simulated controller).
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  virtual ProcessResult run(std::span<const std::string> argv,
                            const std::filesystem::path& workingFolder,
                            std::chrono::milliseconds timeout) = 0;
};

ProcessRunner& processRunner();

// Starts one of the station's tools through processRunner(), but only a program the
// station may trust (refuseUntrustedProgram: the station's user's or root's, writable
// by nobody else); `what` names it in the refusal, which comes back as the error of
// a run that did not start. A relative argv[0] is judged in `workingFolder`.
ProcessResult runStationTool(std::string_view what, std::span<const std::string> argv,
                             const std::filesystem::path& workingFolder,
                             std::chrono::milliseconds timeout);

// Installs `runner` for the life of this object (tests).
class ScopedProcessRunner {
 public:
  explicit ScopedProcessRunner(ProcessRunner& runner);
  ~ScopedProcessRunner();
  ScopedProcessRunner(const ScopedProcessRunner&) = delete;
  ScopedProcessRunner& operator=(const ScopedProcessRunner&) = delete;

 private:
  ProcessRunner* previous_;
};

}  // namespace platform
