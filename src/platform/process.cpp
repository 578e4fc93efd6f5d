#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/system_calls.h"
#include "platform/trusted_file.h"

extern char** environ;

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// How often a running program is checked for its exit while it prints nothing.
constexpr std::chrono::milliseconds kExitCheck{20};

class SpawnActions {
 public:
  SpawnActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnActions() {
    if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { ok_ = ::posix_spawnattr_init(&attr_) == 0; }
  ~SpawnAttributes() {
    if (ok_) ::posix_spawnattr_destroy(&attr_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  bool ok() const { return ok_; }
  posix_spawnattr_t* get() { return &attr_; }

 private:
  posix_spawnattr_t attr_{};
  bool ok_ = false;
};

void appendCapped(std::string& out, const char* data, std::size_t n) {
  const std::size_t room = kMaxProcessOutput - std::min(out.size(), kMaxProcessOutput);
  out.append(data, std::min(n, room));
}

enum class ReadState { Open, Drained, Closed };

// Reads what the pipe holds now, at most a slice, so that a program that never stops
// printing cannot keep the caller from its time-out.
ReadState readAvailable(int fd, std::string& out) {
  constexpr int kReadsPerSlice = 16;
  char buffer[4096];
  for (int i = 0; i < kReadsPerSlice; ++i) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      appendCapped(out, buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) return ReadState::Closed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ReadState::Drained;
    return ReadState::Closed;  // a broken pipe ends the capture, not the wait
  }
  return ReadState::Open;
}

// The wait status of a program that was reaped elsewhere (SIGCHLD ignored, or
// another waitpid(-1)): how it ended is unknown, which must not read as success.
constexpr int kStatusLost = -1;

// Reaps `pid` if it has ended; the wait status, or nullopt while it runs.
std::optional<int> reapIfEnded(pid_t pid) {
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    if (r == 0) return std::nullopt;
    if (errno == EINTR) continue;
    return kStatusLost;
  }
}

int reapBlocking(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return kStatusLost;
  }
  return status;
}

void takeStatus(int status, ProcessResult& result) {
  if (status == kStatusLost) {
    result.exitCode = -1;
    result.error = "its exit status was lost: it was reaped outside the station's wait";
  } else if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exitCode = -1;
    result.error = "ended by signal " + std::to_string(WTERMSIG(status));
  }
}

}  // namespace

ProcessResult runProcess(std::span<const std::string> argv,
                         const std::filesystem::path& workingFolder,
                         std::chrono::milliseconds timeout) {
  ProcessResult result;
  if (argv.empty() || argv.front().empty()) {
    result.error = "no program given";
    return result;
  }
  const std::string& program = argv.front();
  std::error_code ec;
  if (!workingFolder.empty() && !std::filesystem::is_directory(workingFolder, ec)) {
    result.error = "cannot start " + program + ": working folder " + workingFolder.string() +
                   " does not exist";
    return result;
  }

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    result.error = "cannot start " + program + ": no pipe: " + errnoText(errno);
    return result;
  }
  OwnedFd readEnd(pipeFds[0]);
  OwnedFd writeEnd(pipeFds[1]);

  SpawnActions actions;
  SpawnAttributes attributes;
  if (!actions.ok() || !attributes.ok()) {
    result.error = "cannot start " + program + ": out of resources";
    return result;
  }
  bool prepared =
      ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) ==
          0 &&
      ::posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDOUT_FILENO) == 0 &&
      ::posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDERR_FILENO) == 0;
  if (prepared && !workingFolder.empty()) {
    prepared = ::posix_spawn_file_actions_addchdir_np(actions.get(), workingFolder.c_str()) == 0;
  }
  // Own process group, so a time-out also ends what the program started; default
  // signal handling and an open mask whatever this process has set.
  sigset_t noSignals;
  sigset_t allSignals;
  sigemptyset(&noSignals);
  sigfillset(&allSignals);
  prepared = prepared && ::posix_spawnattr_setpgroup(attributes.get(), 0) == 0 &&
             ::posix_spawnattr_setsigmask(attributes.get(), &noSignals) == 0 &&
             ::posix_spawnattr_setsigdefault(attributes.get(), &allSignals) == 0 &&
             ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETPGROUP |
                                                              POSIX_SPAWN_SETSIGMASK |
                                                              POSIX_SPAWN_SETSIGDEF) == 0;
  if (!prepared) {
    result.error = "cannot start " + program + ": cannot prepare the process";
    return result;
  }

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  const int spawnError =
      ::posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), args.data(), environ);
  writeEnd.reset();  // the child holds its own copy; EOF then means every writer is gone
  if (spawnError != 0) {
    result.error = "cannot start " + program + ": " + errnoText(spawnError);
    return result;
  }
  result.started = true;
  ::fcntl(readEnd.get(), F_SETFL, ::fcntl(readEnd.get(), F_GETFL) | O_NONBLOCK);

  const auto deadline = SteadyClock::now() + timeout;
  bool pipeOpen = true;
  for (;;) {
    if (pipeOpen && readAvailable(readEnd.get(), result.output) == ReadState::Closed) {
      pipeOpen = false;
    }
    if (const auto status = reapIfEnded(pid)) {
      // What it wrote before it ended is in the pipe now; children it left behind
      // may keep the pipe open, so take only what is there.
      if (pipeOpen) readAvailable(readEnd.get(), result.output);
      takeStatus(*status, result);
      return result;
    }
    const auto now = SteadyClock::now();
    if (now >= deadline) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    const auto slice = std::clamp(left, std::chrono::milliseconds(1), kExitCheck);
    if (pipeOpen) {
      pollfd pfd{readEnd.get(), POLLIN, 0};
      ::poll(&pfd, 1, static_cast<int>(slice.count()));
    } else {
      ::poll(nullptr, 0, static_cast<int>(slice.count()));
    }
  }

  ::kill(-pid, SIGKILL);
  reapBlocking(pid);
  if (pipeOpen) readAvailable(readEnd.get(), result.output);
  result.timedOut = true;
  result.exitCode = -1;
  result.error = program + " did not end within " + std::to_string(timeout.count()) +
                 " ms and was stopped";
  return result;
}

namespace {

class SpawningRunner final : public ProcessRunner {
 public:
  ProcessResult run(std::span<const std::string> argv, const std::filesystem::path& workingFolder,
                    std::chrono::milliseconds timeout) override {
    return runProcess(argv, workingFolder, timeout);
  }
};

std::atomic<ProcessRunner*>& installedRunner() {
  static std::atomic<ProcessRunner*> runner{nullptr};
  return runner;
}

}  // namespace

ProcessRunner& processRunner() {
  if (ProcessRunner* r = installedRunner().load()) return *r;
  static SpawningRunner spawning;
  return spawning;
}

ProcessResult runStationTool(std::string_view what, std::span<const std::string> argv,
                             const std::filesystem::path& workingFolder,
                             std::chrono::milliseconds timeout) {
  if (argv.empty() || argv.front().empty()) return processRunner().run(argv, workingFolder, timeout);
  const std::filesystem::path program(argv.front());
  const std::filesystem::path judged =
      program.is_relative() && !workingFolder.empty() ? workingFolder / program : program;
  if (std::string refusal = refuseUntrustedProgram(what, judged); !refusal.empty()) {
    ProcessResult refused;
    refused.error = std::move(refusal);
    return refused;
  }
  return processRunner().run(argv, workingFolder, timeout);
}

ScopedProcessRunner::ScopedProcessRunner(ProcessRunner& runner)
    : previous_(installedRunner().exchange(&runner)) {}
ScopedProcessRunner::~ScopedProcessRunner() { installedRunner().store(previous_); }

}  // namespace platform
