/*
 * Exercises replaceFile, createEmptyFile and openForWriting on real files in temporary folders.
 * Each test sets up what already stands at the target's name, such as an older file, a link or a
 * folder, makes the call, then reads back the target and whatever must have stayed untouched.
 * namesIn() adds the check that no temporary file is left over. The files that links lead to
 * mostly live in a second folder, so that they do not enter that listing.
 */
#include "platform/file_replace.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readText;

// Lists one level only and does not follow the entries, so a symbolic link counts under its own
// name. The set makes the result independent of the order in which the folder is read.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(ReplaceFile, ReplacesAnOlderFileWholeAndLeavesNoTemporary) {
  TempDir dir;
  // The old content is 34 bytes and the new one 5, so an overwrite that did not cut the file would
  // leave a visible tail.
  const auto target = dir.write("golden.ini", "an older and much longer content\r\n");
  const auto result = platform::replaceFile(target, std::string_view("new\r\n"));
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(readText(target), "new\r\n");
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"golden.ini"});

  // An empty content makes an empty file, not a missing one.
  ASSERT_TRUE(platform::replaceFile(target, std::string_view()).ok());
  EXPECT_TRUE(fs::is_regular_file(target));
  EXPECT_EQ(fs::file_size(target), 0u);
}

TEST(ReplaceFile, NeverWritesThroughAPlantedNameOrLink) {
  TempDir dir;
  TempDir outside;
  const auto victim = outside.write("victim.txt", "not the station's");
  const auto target = dir / "stavlo_golden_limit.ini";
  // Every fixed name a writer could have used beside its target.
  for (const char* suffix : {".tmp", ".saving", ".part", ".new"}) {
    // The first argument is what the link points to, the second the link itself. A writer opening
    // one of these names would end up in the victim file.
    fs::create_symlink(victim, fs::path(target.string() + suffix));
  }
  const auto planted = dir.write("stavlo_golden_limit.ini.bak", "someone's file");

  ASSERT_TRUE(platform::replaceFile(target, std::string_view("captured\r\n")).ok());
  EXPECT_EQ(readText(target), "captured\r\n");
  EXPECT_EQ(readText(victim), "not the station's");
  EXPECT_EQ(readText(planted), "someone's file");
  for (const char* suffix : {".tmp", ".saving", ".part", ".new"}) {
    EXPECT_TRUE(fs::is_symlink(fs::path(target.string() + suffix))) << suffix;
  }
  // Four links, the .bak file and the new target: a seventh name would be a forgotten temporary.
  EXPECT_EQ(namesIn(dir.path()).size(), 6u);
}

TEST(ReplaceFile, ALinkAtTheTargetIsReplacedNotFollowed) {
  TempDir dir;
  TempDir outside;
  const auto victim = outside.write("victim.txt", "not the station's");
  const auto target = dir / "out.xmls";
  fs::create_symlink(victim, target);
  ASSERT_TRUE(platform::replaceFile(target, std::string_view("saved")).ok());
  // readText follows links, so the content check below would also pass after a write through the
  // link. This line and the victim's unchanged text tell the two apart.
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(readText(target), "saved");
  EXPECT_EQ(readText(victim), "not the station's");
}

TEST(ReplaceFile, EachFailedStepKeepsTheOlderTargetAndRemovesTheTemporary) {
  TempDir dir;
  // The parent folder is absent, so the call has to stop at its first step, with nothing yet to
  // rename.
  const auto missing = platform::replaceFile(dir / "no such folder" / "g.ini", std::string_view("x"));
  EXPECT_EQ(missing.failed, platform::ReplaceStep::Create);
  EXPECT_FALSE(missing.error.empty());

  // A folder holding a file cannot be replaced by a rename, not even by root.
  dir.write("blocked/keep.txt", "keep");
  const auto blocked = platform::replaceFile(dir / "blocked", std::string_view("x"));
  EXPECT_EQ(blocked.failed, platform::ReplaceStep::Rename);
  EXPECT_FALSE(blocked.error.empty());
  EXPECT_EQ(readText(dir / "blocked/keep.txt"), "keep");
  // By the rename step the temporary already exists, so this listing shows that it was removed. It
  // also shows that the absent folder above was not created on the way.
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"blocked"});
}

TEST(CreateEmptyFile, MakesANewFileAndNeverEmptiesWhatIsThere) {
  TempDir dir;
  TempDir outside;
  const auto made = platform::createEmptyFile(dir / "log.txt");
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(fs::file_size(dir / "log.txt"), 0u);

  const auto existing = dir.write("kept.txt", "lines");
  const auto refused = platform::createEmptyFile(existing);
  EXPECT_FALSE(refused.ok());
  EXPECT_FALSE(refused.error().empty());
  EXPECT_EQ(readText(existing), "lines");

  const auto victim = outside.write("victim.txt", "not the station's");
  fs::create_symlink(victim, dir / "link.txt");
  // The link's name counts as taken although it is no regular file itself. Following it would have
  // reached the victim.
  EXPECT_FALSE(platform::createEmptyFile(dir / "link.txt").ok());
  EXPECT_EQ(readText(victim), "not the station's");
}

// A hard link in the datalog's place is another name of another file: one planted
// there (from a folder that reaches the same disk) would have the run append to, or
// empty, whatever file it names.
struct OpeningCase {
  const char* what;
  platform::WriteOpening how;
};

const OpeningCase kOpenings[] = {
    {"appended to", platform::WriteOpening::Append},
    {"emptied", platform::WriteOpening::Empty},
};

TEST(OpenForWriting, AHardLinkInTheFilesPlaceIsRefusedAndWhatItNamesStaysAsItWas) {
  for (const auto& c : kOpenings) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each mode leaves the log's name free, since link() fails on a name that
    // exists.
    TempDir dir;
    const auto victim = dir.write("notes.txt", "mine\r\n");
    // Unlike the symbolic links above, a hard link cannot cross file systems, so the victim sits
    // in the same folder.
    ASSERT_EQ(::link(victim.c_str(), (dir / "stavlo_testlog.txt").c_str()), 0);
    const auto opened = platform::openForWriting(dir / "stavlo_testlog.txt", c.how);
    EXPECT_FALSE(opened.ok());
    if (!opened.ok()) {
      EXPECT_EQ(opened.error(), "it is a hard link to another file, which the station never writes through");
    }
    // This matters most for the emptying mode: truncating on open, before the link count is looked
    // at, would already have cleared the file under both names.
    EXPECT_EQ(readText(victim), "mine\r\n");
  }
}

TEST(OpenForWriting, AFileOfItsOwnIsAppendedToOrEmptied) {
  for (const auto& c : kOpenings) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto log = dir.write("stavlo_testlog.txt", "earlier\r\n");
    auto opened = platform::openForWriting(log, c.how);
    ASSERT_TRUE(opened.ok()) << opened.error();
    // Moving the value out hands the descriptor to fd, which holds it for the rest of the
    // iteration.
    const platform::OwnedFd fd = std::move(opened).value();
    ASSERT_EQ(::write(fd.get(), "run\r\n", 5), 5);
    // The file can be read while fd is still open because write() keeps nothing in a user-space
    // buffer. Appending gives 9 + 5 = 14 bytes, emptying leaves the 5 new ones.
    EXPECT_EQ(readText(log), c.how == platform::WriteOpening::Append ? "earlier\r\nrun\r\n" : "run\r\n");
  }
}

}  // namespace
