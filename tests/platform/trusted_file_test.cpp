// Only files of the station's own user or root, writable by nobody else, are run or
// taken as settings; a link counts only when it is theirs as well.
#include "platform/trusted_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "support/another_user.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::handToAnotherUser;

// How a case lays out the file the station is given.
enum class Layout {
  Plain,
  AnotherUsersFile,
  LinkToIt,
  AnotherUsersLinkToIt,
  OwnChainToIt,              // the station's link to its own link to the file
  ChainThroughAnotherUsers,  // the station's link to another user's link to the file
  ThroughAnotherUsersFolderLink,  // the file named through another user's link to its folder
};

struct Case {
  const char* what;
  Layout layout;
  fs::perms mode;
  const char* refusal;  // a piece of the refusal; nullptr when the file serves
};

constexpr fs::perms kOwn = fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec |
                           fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec;  // 0755

const std::vector<Case>& cases() {
  static const std::vector<Case> table{
      {"the station's own, 0755", Layout::Plain, kOwn, nullptr},
      {"group may write it", Layout::Plain, kOwn | fs::perms::group_write,
       "is refused: group or others may write it (mode 0775)"},
      {"others may write it", Layout::Plain, kOwn | fs::perms::others_write,
       "is refused: group or others may write it (mode 0757)"},
      {"another user's", Layout::AnotherUsersFile, kOwn, "is refused: it belongs to user 4242"},
      {"the station's link to its own file", Layout::LinkToIt, kOwn, nullptr},
      {"the station's link to a file others may write", Layout::LinkToIt,
       kOwn | fs::perms::others_write, "group or others may write it (mode 0757)"},
      {"another user's link to the station's own file", Layout::AnotherUsersLinkToIt, kOwn,
       "is refused: it is a link that belongs to user 4242"},
      {"the station's chain of two links to its own file", Layout::OwnChainToIt, kOwn, nullptr},
      {"the station's link to another user's link", Layout::ChainThroughAnotherUsers, kOwn,
       "is refused: the link "},
      {"a name through another user's link to the file's folder", Layout::ThroughAnotherUsersFolderLink,
       kOwn, "is refused: the link "},
  };
  return table;
}

// The name the station is given for the file of `c`, or nullopt when laying it out
// takes root.
std::optional<fs::path> layOut(const TempDir& dir, const Case& c, std::string_view content) {
  const fs::path file = dir.write("target", content);
  fs::permissions(file, c.mode);
  if (c.layout == Layout::Plain) return file;
  if (c.layout == Layout::AnotherUsersFile) {
    if (!handToAnotherUser(file)) return std::nullopt;
    return file;
  }
  if (c.layout == Layout::ThroughAnotherUsersFolderLink) {
    const fs::path folderLink = dir / "folder";
    fs::create_directory_symlink(dir.path(), folderLink);
    if (!handToAnotherUser(folderLink)) return std::nullopt;
    return folderLink / "target";
  }
  const fs::path link = dir / "link";
  fs::create_symlink(file, link);
  if (c.layout == Layout::AnotherUsersLinkToIt && !handToAnotherUser(link)) return std::nullopt;
  if (c.layout == Layout::LinkToIt || c.layout == Layout::AnotherUsersLinkToIt) return link;
  // A relative link, as a chain is often made: it leads on from its own folder.
  const fs::path first = dir / "first";
  fs::create_symlink("link", first);
  if (c.layout == Layout::ChainThroughAnotherUsers && !handToAnotherUser(link)) return std::nullopt;
  return first;
}

// The piece of the refusal a case names: which link on the way, for the chains.
std::string expectedRefusal(const TempDir& dir, const Case& c) {
  if (c.layout == Layout::ChainThroughAnotherUsers)
    return std::string(c.refusal) + (dir / "link").string() + " on its way belongs to user 4242";
  if (c.layout == Layout::ThroughAnotherUsersFolderLink)
    return std::string(c.refusal) + (dir / "folder").string() + " on its way belongs to user 4242";
  return c.refusal;
}

TEST(TrustedFile, OnlyTheStationsOwnFileIsReadAndEveryRefusalNamesItAndWhy) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto file = layOut(dir, c, "[Trunvex]\nUseTrunvex=True\n");
    if (!file) {
      std::cout << "skipped without root: " << c.what << "\n";
      continue;
    }
    const platform::TrustedFileText read = platform::readTrustedFile("settings file", *file, 1024);
    if (c.refusal == nullptr) {
      EXPECT_EQ(read.error, "");
      EXPECT_EQ(read.text, "[Trunvex]\nUseTrunvex=True\n");
    } else {
      EXPECT_EQ(read.text, "");
      EXPECT_EQ(read.error.rfind("settings file " + file->string() + " ", 0), 0u) << read.error;
      EXPECT_NE(read.error.find(expectedRefusal(dir, c)), std::string::npos) << read.error;
      EXPECT_EQ(read.error.find("UseTrunvex"), std::string::npos) << "never what the file holds";
    }
  }
}

// Plays a started tool: counts the starts.
class CountingRunner final : public platform::ProcessRunner {
 public:
  platform::ProcessResult run(std::span<const std::string>, const fs::path&,
                              std::chrono::milliseconds) override {
    ++starts;
    platform::ProcessResult result;
    result.started = true;
    result.exitCode = 0;
    return result;
  }
  int starts = 0;
};

TEST(TrustedFile, OnlyTheStationsOwnToolIsStarted) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto tool = layOut(dir, c, "#!/bin/sh\nexit 0\n");
    if (!tool) {
      std::cout << "skipped without root: " << c.what << "\n";
      continue;
    }
    CountingRunner runner;
    const platform::ScopedProcessRunner scoped(runner);
    // Named as the station names its tools: relative to the folder it runs them in.
    const std::vector<std::string> argv{tool->lexically_relative(dir.path()).string(), "-v"};
    const auto result = platform::runStationTool("image tool", argv, dir.path(), std::chrono::seconds(1));
    if (c.refusal == nullptr) {
      EXPECT_EQ(runner.starts, 1);
      EXPECT_TRUE(result.succeeded()) << result.error;
    } else {
      EXPECT_EQ(runner.starts, 0);
      EXPECT_FALSE(result.started);
      EXPECT_EQ(result.error.rfind("image tool " + tool->string() + " ", 0), 0u) << result.error;
      EXPECT_NE(result.error.find(expectedRefusal(dir, c)), std::string::npos) << result.error;
    }
  }
}

TEST(TrustedFile, AFifoInTheFilesPlaceIsRefusedAtOnce) {
  TempDir dir;
  const fs::path fifo = dir / "config.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto read = platform::readTrustedFile("settings file", fifo, 1024);
  EXPECT_EQ(read.error, "settings file " + fifo.string() + " cannot be read: it is not a plain file");
  EXPECT_EQ(platform::refuseUntrustedProgram("dispatch tool", fifo),
            "dispatch tool " + fifo.string() + " cannot be started: it is not a plain file");
}

}  // namespace
