#include "engine_core/datalog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

using testprogram::datalog::Datalog;
using testprogram::datalog::ToAscii7;

namespace {

// Binary mode keeps the CRLF pairs visible to the comparison. A file that can't be opened reads as
// empty, so a test that cares whether it exists has to ask separately.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct Notice {
  std::string message;
  std::string caption;
};

class DatalogFile : public ::testing::Test {
 protected:
  TempDir dir_;
  std::filesystem::path log_ = dir_ / "stavlo_testlog.txt";
};

TEST_F(DatalogFile, WriteOrCloseBeforeOpenFailsAndCreatesNothing) {
  Datalog log(log_.string());
  EXPECT_FALSE(log.Write("line"));
  EXPECT_FALSE(log.Close());
  EXPECT_FALSE(std::filesystem::exists(log_));
}

TEST_F(DatalogFile, EachOpenWriteCloseCycleAppendsWithCrlf) {
  // Text from an earlier run shows that Open appends and does not truncate, on the second cycle as
  // well as the first.
  dir_.write("stavlo_testlog.txt", "earlier run\r\n");
  Datalog log(log_.string());
  for (const char* line : {">> first <<", ">> PASS <<"}) {
    ASSERT_TRUE(log.Open());
    ASSERT_TRUE(log.Write(line));
    ASSERT_TRUE(log.Close());
  }
  EXPECT_EQ(readAll(log_), "earlier run\r\n>> first <<\r\n>> PASS <<\r\n");
}

TEST_F(DatalogFile, AWriteIsOnDiskBeforeClose) {
  Datalog log(log_.string());
  ASSERT_TRUE(log.Open());
  ASSERT_TRUE(log.Write("##Batch File Start##"));
  // The log is still open here, so the line is seen only if Write itself passed it on to the file.
  EXPECT_EQ(readAll(log_), "##Batch File Start##\r\n");
  EXPECT_TRUE(log.Close());
  EXPECT_FALSE(log.Close());
}

TEST_F(DatalogFile, CharactersOutsideSevenBitAsciiBecomeQuestionMarks) {
  Datalog log(log_.string());
  ASSERT_TRUE(log.Open());
  // The two bytes of the first character and the three of the second each give one question mark,
  // so the stored line is shorter than the UTF-8 text.
  ASSERT_TRUE(log.Write("Caf\xC3\xA9 50\xE2\x82\xAC"));
  ASSERT_TRUE(log.Close());
  EXPECT_EQ(readAll(log_), "Caf? 50?\r\n");
}

TEST(DatalogText, OneQuestionMarkPerCharacter) {
  const struct {
    std::string_view text;
    std::string_view stored;
  } cases[] = {
      {"plain ;:%d\t~", "plain ;:%d\t~"},
      {"\xC3\xA9", "?"},                  // two bytes, one character
      {"\xE2\x82\xAC", "?"},              // three bytes
      {"a\xF0\x9F\x98\x80z", "a?z"},     // beyond 16 bits
      {"a\xFF" "b\x80", "a?b?"},          // stray bytes, one each
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ToAscii7(c.text), c.stored) << '"' << c.text << '"';
}

TEST_F(DatalogFile, AFailedOpenIsToldAndKeepsTheOpenFile) {
  std::vector<Notice> notices;
  Datalog log(log_.string());
  log.setOpenFailureNotice([&](std::string_view message, std::string_view caption) {
    notices.push_back({std::string(message), std::string(caption)});
  });
  ASSERT_TRUE(log.Open());

  const auto missing = dir_ / "no-such-folder" / "stavlo_testlog.txt";
  // Changing the name does not touch the file already open; only a successful Open would move the
  // log to the new one.
  log.setFileName(missing.string());
  EXPECT_EQ(log.FileName(), missing.string());
  EXPECT_FALSE(log.Open());
  ASSERT_EQ(notices.size(), 1U);
  EXPECT_EQ(notices[0].caption, "Stavlo: Error in opening datalog file");
  EXPECT_NE(notices[0].message.find("No such file or directory"), std::string::npos)
      << notices[0].message;
  EXPECT_EQ(log.lastError(), notices[0].message);
  // A failed open must not create the missing folder either.
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));

  // The earlier file is still the open one.
  EXPECT_TRUE(log.Write("still here"));
  EXPECT_TRUE(log.Close());
  EXPECT_EQ(readAll(log_), "still here\r\n");
}

TEST_F(DatalogFile, OpenFailsForAFolderAndForNoName) {
  // A folder can't be opened for writing, and a log without a name has nothing to open.
  for (const std::string& name : {dir_.path().string(), std::string()}) {
    Datalog log(name);
    EXPECT_FALSE(log.Open()) << name;  // no notice installed: only the result
    EXPECT_FALSE(log.lastError().empty());
    EXPECT_FALSE(log.Write("x"));
  }
}

TEST_F(DatalogFile, ALinkInItsPlaceIsRefusedAndWhatItLeadsToStaysAsItWas) {
  // A link another account planted in the station folder, to a file of the station's user.
  const auto kept = dir_.write("notes.txt", "mine\r\n");
  const auto notYetThere = dir_ / "made-by-the-station.txt";
  for (const auto& target : {kept, notYetThere}) {
    SCOPED_TRACE(target.string());
    std::filesystem::remove(log_);
    std::filesystem::create_symlink(target, log_);
    std::vector<Notice> notices;
    Datalog log(log_.string());
    log.setOpenFailureNotice([&](std::string_view message, std::string_view caption) {
      notices.push_back({std::string(message), std::string(caption)});
    });
    EXPECT_FALSE(log.Open());
    EXPECT_FALSE(log.Write("appended through the link"));
    ASSERT_EQ(notices.size(), 1U);
    EXPECT_EQ(notices[0].message, "Cannot open the datalog file \"" + log_.string() +
                                      "\": it is a symbolic link, which the station never writes through");
  }
  EXPECT_EQ(readAll(kept), "mine\r\n");
  EXPECT_FALSE(std::filesystem::exists(notYetThere));
}

TEST_F(DatalogFile, AFifoInItsPlaceIsRefusedWithoutWaitingForAReader) {
  ASSERT_EQ(::mkfifo(log_.c_str(), 0600), 0);
  Datalog log(log_.string());
  EXPECT_FALSE(log.Open());
  EXPECT_NE(log.lastError().find(log_.string()), std::string::npos) << log.lastError();
}

TEST(DatalogDevice, AFailedWriteIsReportedAndTheDatalogStaysUsable) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::vector<Notice> notices;
  Datalog log("/dev/full");
  log.setOpenFailureNotice([&](std::string_view message, std::string_view caption) {
    notices.push_back({std::string(message), std::string(caption)});
  });
  ASSERT_TRUE(log.Open());
  EXPECT_FALSE(log.Write("lost to a full disk"));
  EXPECT_NE(log.lastError().find("No space left on device"), std::string::npos) << log.lastError();
  // Told as a failed open is, each time a line is lost.
  ASSERT_EQ(notices.size(), 1U);
  EXPECT_EQ(notices[0].caption, "Stavlo: Error in writing datalog file");
  EXPECT_EQ(notices[0].message, "Cannot write the datalog file \"/dev/full\": No space left on device");
  EXPECT_FALSE(log.Write("again"));
  EXPECT_EQ(notices.size(), 2U);
  EXPECT_TRUE(log.Close());
}

}  // namespace
