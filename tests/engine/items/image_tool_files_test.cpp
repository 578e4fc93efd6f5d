// The files of an image update that the station does not run itself: the Obx file
// it hands to the tool, and the tool's Log.txt it judges the update by. Both obey
// the rule of the station's settings: the station's user's or root's, writable by
// nobody else, links judged; a FIFO in their place never holds the station.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/items/image_tool.h"
#include "platform/process.h"
#include "support/another_user.h"
#include "support/temp_dir.h"

namespace testprogram {
namespace {

namespace fs = std::filesystem;
using testsupport::handToAnotherUser;

// Plays a tool that updated well; counts the starts.
class CountingTool final : public platform::ProcessRunner {
 public:
  platform::ProcessResult run(std::span<const std::string> argv, const fs::path&,
                              std::chrono::milliseconds) override {
    calls.emplace_back(argv.begin(), argv.end());
    platform::ProcessResult result;
    result.started = true;
    result.exitCode = 0;
    return result;
  }
  std::vector<std::vector<std::string>> calls;
};

// How a case lays out a file the update meets.
enum class Layout { Own, OthersMayWrite, GroupMayWrite, AnotherUsers, AnotherUsersLinkToOwn };

struct FileCase {
  const char* what;
  Layout layout;
  const char* refusal;  // a piece of the refusal; nullptr when the file serves
};

const std::vector<FileCase>& fileCases() {
  static const std::vector<FileCase> table{
      {"the station's own, 0644", Layout::Own, nullptr},
      {"others may write it", Layout::OthersMayWrite, "is refused: group or others may write it (mode 0646)"},
      {"group may write it", Layout::GroupMayWrite, "is refused: group or others may write it (mode 0664)"},
      {"another user's", Layout::AnotherUsers, "is refused: it belongs to user 4242"},
      {"another user's link to the station's own", Layout::AnotherUsersLinkToOwn,
       "is refused: it is a link that belongs to user 4242"},
  };
  return table;
}

// Lays out `name` in `dir` with `content` as `c` says; nullopt when that takes root.
std::optional<fs::path> layOut(const TempDir& dir, const FileCase& c, const std::string& name,
                               std::string_view content) {
  const fs::path file = dir.write(name + ".target", content);
  ::chmod(file.c_str(), c.layout == Layout::OthersMayWrite  ? 0646
                        : c.layout == Layout::GroupMayWrite ? 0664
                                                            : 0644);
  const fs::path named = dir / name;
  if (c.layout == Layout::AnotherUsersLinkToOwn) {
    fs::create_symlink(file, named);
    if (!handToAnotherUser(named)) return std::nullopt;
    return named;
  }
  fs::rename(file, named);
  if (c.layout == Layout::AnotherUsers && !handToAnotherUser(named)) return std::nullopt;
  return named;
}

TEST(ImageUpdateFiles, OnlyAnObxFileOfTheStationsOwnIsHandedToTheTool) {
  for (const FileCase& c : fileCases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path tool = dir.write("RQX_LV", "#!/bin/sh\n");
    fs::permissions(tool, fs::perms::owner_all);
    const auto obx = layOut(dir, c, "image.obx", "#!/bin/sh\ncp keys.ini /tmp/\n");
    if (!obx) {
      std::cout << "skipped without root: " << c.what << "\n";
      continue;
    }
    CountingTool counting;
    const platform::ScopedProcessRunner scoped(counting);
    const platform::ProcessResult run = RunImageTool(tool, ImageToolCall::Update, *obx, dir.path());
    if (c.refusal == nullptr) {
      EXPECT_EQ(counting.calls.size(), 1u);
      EXPECT_TRUE(run.succeeded()) << run.error;
    } else {
      EXPECT_EQ(counting.calls.size(), 0u) << "the tool was started on it";
      EXPECT_FALSE(run.started);
      EXPECT_EQ(run.error.rfind("Obx file " + obx->string() + " ", 0), 0u) << run.error;
      EXPECT_NE(run.error.find(c.refusal), std::string::npos) << run.error;
      EXPECT_NE(ImageToolTrouble(run), "") << "an update it did not make fails";
    }
  }
}

TEST(ImageUpdateFiles, OnlyALogOfTheStationsOwnCanPassTheUpdate) {
  for (const FileCase& c : fileCases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto log = layOut(dir, c, "Log.txt", "flashing\r\n>> PASS <<\r\n");
    if (!log) {
      std::cout << "skipped without root: " << c.what << "\n";
      continue;
    }
    EXPECT_EQ(ObxLogPassed(*log), c.refusal == nullptr);
  }
}

// A FIFO in the log's place: a reader that waits for its writer would hold the
// run for good. A writer that opens it and closes again, leaving nothing, lets a
// waiting reader go with an empty log, which would pass.
TEST(ImageUpdateFiles, AFifoInTheLogsPlaceFailsTheUpdateWithoutWaitingOnIt) {
  TempDir dir;
  const fs::path fifo = dir / "Log.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> writerDone{false};
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // waits for a reader
    if (fd >= 0) ::close(fd);
    writerDone = true;
  });
  EXPECT_FALSE(ObxLogPassed(fifo));
  // The writer still waits when the station never opened the FIFO to wait on it.
  while (!writerDone) {
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    std::this_thread::yield();
  }
  writer.join();
}

}  // namespace
}  // namespace testprogram
