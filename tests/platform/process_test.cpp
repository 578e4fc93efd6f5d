/*
 * Checks runProcess against live programs, so that real pipes, signals and exit statuses are at
 * work. The tests go through run, which supplies a default time-out and folder, or through timed,
 * which also measures how long the call took, so that a late return fails the test. An exitCode of
 * -1 marks a run that gave no exit code of its own, with the reason in error. One test changes how
 * this whole process treats SIGCHLD and has to put it back.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/eventually.h"
#include "support/temp_dir.h"

using namespace std::chrono_literals;
using platform::runProcess;

namespace {

using Args = std::vector<std::string>;

// Takes the folder last, where runProcess takes it second, so that a test can name a command alone
// or a command and a time-out.
platform::ProcessResult run(const Args& argv, std::chrono::milliseconds timeout = 5000ms,
                            const std::filesystem::path& folder = {}) {
  return runProcess(argv, folder, timeout);
}

std::chrono::milliseconds timed(const Args& argv, std::chrono::milliseconds timeout,
                                platform::ProcessResult& out) {
  // The steady clock keeps a change of the system time out of the measurement. The cast below
  // drops fractions: 1999.9 ms counts as 1999.
  const auto start = std::chrono::steady_clock::now();
  out = run(argv, timeout);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

}  // namespace

TEST(RunProcess, ReportsExitCodesAndCapturesBothStreams) {
  const struct {
    Args argv;
    int exitCode;
    // Both streams land in one string in the order written: the shell case sends "out" to one and
    // "err" to the other.
    const char* output;
  } cases[] = {
      {{"/bin/true"}, 0, ""},
      {{"/bin/false"}, 1, ""},
      {{"/bin/echo", "Kelmoray", "PASS", "SN-01"}, 0, "Kelmoray PASS SN-01\n"},
      {{"/bin/sh", "-c", "echo out; echo err >&2; exit 3"}, 3, "out\nerr\n"},
      // Arguments reach the program as they are: no shell reads them.
      {{"/bin/echo", "$HOME;", "`id`", "a b"}, 0, "$HOME; `id` a b\n"},
      // Input is /dev/null, so a program that reads it ends at once.
      {{"/bin/cat"}, 0, ""},
  };
  for (const auto& c : cases) {
    const auto r = run(c.argv);
    // The last argument labels a failure, so a case added to this table needs a non-empty argv:
    // back() on an empty vector is undefined.
    EXPECT_TRUE(r.started) << c.argv.back() << ": " << r.error;
    EXPECT_FALSE(r.timedOut) << c.argv.back();
    EXPECT_EQ(r.exitCode, c.exitCode) << c.argv.back();
    EXPECT_EQ(r.output, c.output) << c.argv.back();
    EXPECT_EQ(r.succeeded(), c.exitCode == 0) << c.argv.back();
  }
}

TEST(RunProcess, RunsInTheGivenFolder) {
  TempDir dir;
  dir.write("Log.txt", ">> PASS <<\n");
  const auto r = run({"/bin/sh", "-c", "pwd; cat Log.txt"}, 5000ms, dir.path());
  ASSERT_TRUE(r.succeeded()) << r.error;
  // The shell may print the folder with its links resolved, so the expected path is made canonical
  // too; a temporary folder behind a link would otherwise not match.
  EXPECT_EQ(r.output, std::filesystem::canonical(dir.path()).string() + "\n>> PASS <<\n");
}

TEST(RunProcess, SaysWhyAProgramCouldNotStart) {
  TempDir dir;
  // The mode 0600 set below leaves out every execute bit, which on Linux stops even root, so the
  // case holds whoever runs the tests.
  const auto notExecutable = dir.write("tool.exe", "#!/bin/sh\n");
  ::chmod(notExecutable.c_str(), 0600);
  const struct {
    Args argv;
    std::filesystem::path folder;
    const char* mentions;
  } cases[] = {
      {{}, {}, "no program"},
      {{""}, {}, "no program"},
      {{(dir / "missing.exe").string()}, {}, "missing.exe"},
      {{notExecutable.string()}, {}, "tool.exe"},
      {{"true"}, {}, "true"},  // no search of PATH
      {{"/bin/true"}, dir / "nowhere", "nowhere"},
  };
  for (const auto& c : cases) {
    const auto r = run(c.argv, 5000ms, c.folder);
    EXPECT_FALSE(r.started) << c.mentions;
    EXPECT_FALSE(r.succeeded());
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
  }
}

TEST(RunProcess, StopsAProgramThatOutrunsItsTimeOut) {
  platform::ProcessResult r;
  // The shell prints before it sleeps, so the text gathered before the stop must survive it. The
  // 2000ms limit lies between the 100ms time-out and the 5 s sleep, so waiting for the sleep would
  // show.
  const auto took = timed({"/bin/sh", "-c", "echo begun; sleep 5"}, 100ms, r);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_FALSE(r.succeeded());
  EXPECT_EQ(r.output, "begun\n");
  EXPECT_FALSE(r.error.empty());
  EXPECT_LT(took, 2000ms);
}

TEST(RunProcess, TheTimeOutHoldsAgainstAProgramThatNeverStopsPrinting) {
  platform::ProcessResult r;
  // Output is ready without end here: a runner that looked at the clock only when nothing was left
  // to read would never return.
  const auto took = timed({"/bin/sh", "-c", "while :; do echo spam; done"}, 100ms, r);
  EXPECT_TRUE(r.timedOut);
  EXPECT_LE(r.output.size(), platform::kMaxProcessOutput);
  EXPECT_LT(took, 2000ms);
}

TEST(RunProcess, DoesNotWaitForChildrenLeftHoldingTheOutput) {
  platform::ProcessResult r;
  // The background sleep inherits the shell's output and holds it open for 5 s after the shell has
  // exited. Waiting for end of file would run into the 3000ms time-out; the end of the shell
  // itself must end the run.
  const auto took = timed({"/bin/sh", "-c", "sleep 5 & echo done"}, 3000ms, r);
  EXPECT_TRUE(r.succeeded()) << r.error;
  EXPECT_EQ(r.output, "done\n");
  EXPECT_LT(took, 2000ms);
}

TEST(RunProcess, ReportsAProgramEndedByASignal) {
  // $$ is the shell's own pid, so it ends itself with SIGTERM, which is signal 15.
  const auto r = run({"/bin/sh", "-c", "kill -TERM $$"});
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_NE(r.error.find("signal 15"), std::string::npos) << r.error;
}

TEST(RunProcess, AnExitStatusReapedElsewhereIsNoSuccess) {
  // With SIGCHLD ignored the kernel reaps the program itself, so its status is lost.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  // The setting belongs to the whole process, so it is saved here and restored before the first
  // check on the result; left in place, it would cost later tests their exit statuses too.
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &previous), 0);
  const auto r = run({"/bin/true"});
  ::sigaction(SIGCHLD, &previous, nullptr);
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.succeeded());
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_NE(r.error.find("lost"), std::string::npos) << r.error;
}

TEST(RunProcess, RunsFromSeveralThreadsWithoutMixingOutputs) {
  std::vector<std::thread> threads;
  // Sized before the threads start: each writes to its own element, so no lock is needed as long
  // as the vector does not grow.
  std::vector<platform::ProcessResult> results(4);
  for (std::size_t t = 0; t < results.size(); ++t) {
    // t is captured by value because the loop goes on changing it while earlier threads run.
    threads.emplace_back([&results, t] {
      results[t] = run({"/bin/sh", "-c", "echo run" + std::to_string(t)});
    });
  }
  for (auto& th : threads) th.join();
  for (std::size_t t = 0; t < results.size(); ++t) {
    EXPECT_TRUE(results[t].succeeded()) << results[t].error;
    EXPECT_EQ(results[t].output, "run" + std::to_string(t) + "\n");
  }
}

namespace {

// Alive: neither gone nor a zombie waiting to be reaped.
bool processLives(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  // The state letter stands two places after the name's closing parenthesis: in "42 (sleep) S 1"
  // it is S. The name may itself contain ')', so the last one is sought.
  const auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' &&
         text[close + 2] != 'X';
}

}  // namespace

TEST(RunProcess, ATimedOutToolIsStoppedWithWhatItStarted) {
  // The image tool stand-in starts a helper that writes a passing Log.txt as soon
  // as the tool is gone, then never ends: were the helper left running, it would
  // write the verdict after the next run had deleted the old one.
  TempDir dir;
  dir.write("standin.ini", "child=1\nhang=1\n");
  const auto r = run({LV_RQX_STANDIN, "-r"}, 500ms, dir.path());
  ASSERT_TRUE(r.timedOut) << r.error;
  std::ifstream childFile(dir / "standin-child.txt");
  pid_t child = 0;
  ASSERT_TRUE(childFile >> child) << "the stand-in started its helper";
  // A pid of 0 has no entry in /proc, so processLives would call it gone and the wait below would
  // prove nothing.
  ASSERT_GT(child, 0);
  // A killed process takes a moment to go, hence the polling. A zombie counts as ended, since
  // reaping an orphan is up to whichever process inherits it.
  EXPECT_TRUE(testsupport::eventually([&] { return !processLives(child); })) << "helper " << child;
  EXPECT_FALSE(std::filesystem::exists(dir / "Log.txt")) << "nothing left behind wrote a verdict";
}
