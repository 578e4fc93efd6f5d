#include "ui/core/program_file_scrambling.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "platform/keys.h"
#include "platform/virtual_clock.h"
#include "support/another_user.h"
#include "support/temp_dir.h"
#include "support/file_text.h"

namespace {

using testsupport::readBytes;

namespace fs = std::filesystem;
using namespace LumivaneGUI;
using namespace std::chrono_literals;

const fs::path kTestKeys = fs::path(LV_FIXTURES_DIR) / "keys" / "keys.ini";

// Text shorter than the password leaves zero bytes at the end, and longer text is cut off.
ProgramPassword password(std::string_view text) {
  ProgramPassword p{};
  std::copy_n(text.begin(), std::min(text.size(), p.size()), p.begin());
  return p;
}

std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

class ProgramFileScrambling : public ::testing::Test {
 protected:
  std::string file(std::string_view name) const { return (dir_ / name).string(); }

  TempDir dir_;
  // The order matters: each scoped object uses the member declared before it, and is destroyed
  // before that member is.
  platform::VirtualClock clock_;
  platform::ScopedClock scopedClock_{clock_};
  platform::Keys keys_ = platform::Keys::fromFile(kTestKeys);
  platform::ScopedKeys scopedKeys_{keys_};
};

// One row for Dec_fileName: the name that goes in and the program name expected back. For a name
// without a program ending nothing comes back.
struct NameCase {
  const char* name;
  const char* plain;
};

// An ending at the very start of the last component does not count as one. In ".lvcf.enc" only
// ".enc" is replaced, which gives ".lvcf.lvcf".
const NameCase kNames[] = {
    {"C:\\st\\stavlo_config.lvcf.enc", "C:\\st\\stavlo_config.lvcf"},
    {"prog.lvcf.encp", "prog.lvcf"},
    {"prog.lvcf", "prog.lvcf"},
    {"prog.lvs.enc", "prog.lvs"},
    {"prog.lvs", "prog.lvs"},
    {"prog.enc", "prog.lvcf"},
    {"prog.encp", "prog.lvcf"},
    {"prog.enc.lvcf", "prog.lvcf"},
    {"prog.xml", ""},
    {"prog.lvcf.ENC", "prog.lvcf"},
    {".lvcf.enc", ".lvcf.lvcf"},
    {"prog.lvs.encp", "prog.lvs"},
    {"", ""},
    // Only the last path component counts: folder names do not steer the rules.
    {"/data/old.lvcf/prog.enc", "/data/old.lvcf/prog.lvcf"},
    {"/data/x.lvs/prog.lvcf.encp", "/data/x.lvs/prog.lvcf"},
    {"/data/.lvcf.enc", "/data/.lvcf.lvcf"},
    {"/data/prog.enc/readme.txt", ""},
    {"D:\\a.lvcf\\b.encp", "D:\\a.lvcf\\b.lvcf"},
};

TEST(DecFileName, Table) {
  for (const auto& c : kNames) EXPECT_EQ(Dec_fileName(c.name), c.plain) << c.name;
}

TEST_F(ProgramFileScrambling, EmptyProgramGivesOneBlockAndA520BytePasswordForm) {
  const auto plain = dir_.write("prog.lvcf", "");
  ASSERT_TRUE(Encrypt_file(plain.string()));
  EXPECT_EQ(fs::file_size(file("prog.lvcf.enc")), 8u);
  ASSERT_TRUE(Encrypt_PswFile(file("prog.lvcf.enc"), password("Abcd1234")));
  EXPECT_EQ(fs::file_size(file("prog.lvcf.encp")), 520u);
  EXPECT_TRUE(fs::exists(plain));  // sources stay
  EXPECT_TRUE(fs::exists(file("prog.lvcf.enc")));

  ProgramPassword got{};
  const auto des = Decrypt_PswFile(file("prog.lvcf.encp"), got);
  ASSERT_TRUE(des.ok());
  EXPECT_EQ(*des, readBytes(file("prog.lvcf.enc")));
  EXPECT_EQ(got, password("Abcd1234"));
  const auto back = Decrypt_file(file("prog.lvcf.enc"));
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(back->empty());
}

TEST_F(ProgramFileScrambling, DesFormLengthFollowsThePadding) {
  for (std::size_t n : {1u, 7u, 8u, 9u, 100u}) {
    dir_.write("p.lvcf", std::string(n, 'x'));
    ASSERT_TRUE(Encrypt_file(file("p.lvcf")));
    // A length that is already a multiple of 8 gets a whole extra block: 7 bytes give 8, 8 give
    // 16, and 100 give 104.
    EXPECT_EQ(fs::file_size(file("p.lvcf.enc")), 8 * (n / 8 + 1)) << n;
    EXPECT_EQ(Decrypt_file(file("p.lvcf.enc")).value(), bytesOf(std::string(n, 'x')));
  }
}

TEST_F(ProgramFileScrambling, NameRefusals) {
  const ProgramPassword pw = password("Abcd1234");
  for (const char* name : {"prog.lvcf.encp", "prog.lvcf", "prog.encp.enc"}) {
    dir_.write(name, "12345678");
  }
  EXPECT_FALSE(Encrypt_PswFile(file("prog.lvcf.encp"), pw));  // already a password form
  EXPECT_FALSE(Encrypt_PswFile(file("prog.lvcf"), pw));       // no ".enc"
  EXPECT_FALSE(Encrypt_PswFile(file("prog.encp.enc"), pw));   // ".encp" after the first char
  EXPECT_FALSE(Encrypt_PswFile(file("missing.lvcf.enc"), pw));

  ProgramPassword untouched = password("--------");
  dir_.write("prog.lvcf.enc", "12345678");
  EXPECT_FALSE(Decrypt_PswFile(file("prog.lvcf.enc"), untouched).ok());
  EXPECT_FALSE(Decrypt_PswFile(file("missing.encp"), untouched).ok());
  EXPECT_EQ(untouched, password("--------"));

  // Decrypt_file wants a program-file name (Dec_fileName not empty) and an existing file.
  dir_.write("prog.xml", "12345678");
  EXPECT_FALSE(Decrypt_file(file("prog.xml")).has_value());
  EXPECT_FALSE(Decrypt_file(file("gone.enc")).has_value());
  EXPECT_FALSE(Encrypt_file(file("gone.lvcf")));
}

TEST_F(ProgramFileScrambling, NameRulesLookAtTheLastComponentOnly) {
  // The folder carries the ending that Encrypt_PswFile refuses in a file name, so a rule that
  // looked at the whole path would fail here.
  fs::create_directories(dir_ / "set.encp");
  dir_.write("set.encp/prog.lvcf", "<TestProgram/>");
  ASSERT_TRUE(Encrypt_file(file("set.encp/prog.lvcf")));
  ASSERT_TRUE(Encrypt_PswFile(file("set.encp/prog.lvcf.enc"), password("Abcd1234")));
  EXPECT_TRUE(fs::exists(dir_ / "set.encp" / "prog.lvcf.encp"));
}

TEST_F(ProgramFileScrambling, ShortPasswordForms) {
  ProgramPassword got = password("--------");
  dir_.write("short.encp", std::string(511, '\0'));
  EXPECT_FALSE(Decrypt_PswFile(file("short.encp"), got).ok());
  EXPECT_EQ(got, password("--------"));

  dir_.write("bare.encp", std::string(512, '\x5a'));
  const auto des = Decrypt_PswFile(file("bare.encp"), got);
  ASSERT_TRUE(des.ok());
  EXPECT_TRUE(des->empty());
  EXPECT_NE(got, password("--------"));  // some password comes back
}

TEST_F(ProgramFileScrambling, TrailerLaidOutByHandGivesItsPassword) {
  // Test constants: index byte at 300, stride 5, mask 0xb7a62b3a over big-endian words.
  std::string trailer(512, '\0');
  const std::uint8_t v = 10;
  trailer[300] = static_cast<char>(v);
  const std::string pw = "Hand1234";
  for (std::size_t i = 0; i < 8; ++i) trailer[v + i * 5] = pw[i];
  const std::uint8_t mask[4] = {0xb7, 0xa6, 0x2b, 0x3a};
  for (std::size_t i = 0; i < trailer.size(); ++i) {
    trailer[i] = static_cast<char>(static_cast<std::uint8_t>(trailer[i]) ^ mask[i % 4]);
  }
  dir_.write("hand.lvcf.encp", "ABCDEFGH" + trailer);

  ProgramPassword got{};
  const auto des = Decrypt_PswFile(file("hand.lvcf.encp"), got);
  ASSERT_TRUE(des.ok());
  EXPECT_EQ(*des, bytesOf("ABCDEFGH"));
  EXPECT_EQ(got, password("Hand1234"));
}

TEST_F(ProgramFileScrambling, TwoSavesDifferInTheTrailerOnly) {
  const auto xml = bytesOf("<TestProgram Name=\"demo\"/>");
  ASSERT_TRUE(WriteProgramFile(file("a.lvcf"), xml, password("Abcd1234")));
  ASSERT_TRUE(WriteProgramFile(file("b.lvcf"), xml, password("Abcd1234")));
  const auto a = readBytes(file("a.lvcf.encp"));
  const auto b = readBytes(file("b.lvcf.encp"));
  ASSERT_EQ(a.size(), b.size());
  const std::size_t des = a.size() - 512;
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(des), b.begin()));
  EXPECT_FALSE(std::equal(a.begin() + static_cast<std::ptrdiff_t>(des), a.end(),
                          b.begin() + static_cast<std::ptrdiff_t>(des)));

  for (const char* name : {"a.lvcf.encp", "b.lvcf.encp"}) {
    const auto content = ReadProgramFile(file(name));
    ASSERT_TRUE(content.ok()) << name;
    EXPECT_EQ(content->plain, xml);
    EXPECT_EQ(content->password, password("Abcd1234"));
  }
  // Neither the plain nor the DES form ever reached the disk.
  EXPECT_FALSE(fs::exists(file("a.lvcf")));
  EXPECT_FALSE(fs::exists(file("a.lvcf.enc")));
}

TEST_F(ProgramFileScrambling, PasswordRoutinesPauseTenMillisecondsOnTheClock) {
  dir_.write("p.lvcf.enc", "12345678");
  // The fixture's clock is virtual, so the pause is only counted; the difference leaves out
  // anything slept earlier.
  const auto before = clock_.slept();
  ASSERT_TRUE(Encrypt_PswFile(file("p.lvcf.enc"), password("Abcd1234")));
  EXPECT_EQ(clock_.slept() - before, 10ms);
}

TEST_F(ProgramFileScrambling, WrongKeyFailsCleanly) {
  // A wrong key gives a valid-looking padding for about one text in 256; this one was
  // checked with the openssl command line not to be such a text under the demo key.
  const auto xml = bytesOf("<TestProgram Name=\"test keys\"/>");
  ASSERT_TRUE(WriteProgramFile(file("p.lvcf"), xml, password("Abcd1234")));
  const platform::Keys demo = platform::Keys::fromFile(fs::path(LV_SOURCE_DIR) / "data" / "keys.ini");
  platform::ScopedKeys other(demo);
  EXPECT_FALSE(ReadProgramFile(file("p.lvcf.encp")).ok());
  const auto des = readBytes(file("p.lvcf.encp"));
  const auto plain = DecryptProgramBytes(std::span(des).first(des.size() - 512));
  EXPECT_FALSE(plain.ok());
  EXPECT_FALSE(plain.error().empty());
}

TEST_F(ProgramFileScrambling, MissingKeysFailAndKeepTheOldFile) {
  const auto xml = bytesOf("<TestProgram/>");
  ASSERT_TRUE(WriteProgramFile(file("p.lvcf"), xml, password("Abcd1234")));
  const auto saved = readBytes(file("p.lvcf.encp"));

  const platform::Keys none = platform::Keys::fromFile(dir_ / "no-keys.ini");
  platform::ScopedKeys scoped(none);
  EXPECT_FALSE(WriteProgramFile(file("p.lvcf"), bytesOf("<Other/>"), password("Abcd1234")));
  EXPECT_EQ(readBytes(file("p.lvcf.encp")), saved);
  EXPECT_FALSE(ReadProgramFile(file("p.lvcf.encp")).ok());

  dir_.write("q.lvcf", "<TestProgram/>");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(Encrypt_file(file("q.lvcf")));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Failed to create DES Symmetric CryptoStream with error: "), std::string::npos)
      << out;
  EXPECT_FALSE(fs::exists(file("q.lvcf.enc")));
  // No leftover partial files.
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().extension() == ".part", false) << entry.path();
  }
}

// A program is code the station runs (its Update Obx item names a tool and what the
// tool runs): one that another account made, or may change, is not read at all.
struct ProgramRuleCase {
  const char* what;
  mode_t mode;
  bool anotherUsersFile;
  bool anotherUsersLink;  // named through another user's link to the file
  const char* refusal;    // a piece of the refusal; nullptr when it is read
};

const ProgramRuleCase kProgramRules[] = {
    {"the station's own, 0600", 0600, false, false, nullptr},
    {"root's or the station's, 0644", 0644, false, false, nullptr},
    {"others may write it", 0646, false, false, "is refused: group or others may write it (mode 0646)"},
    {"group may write it", 0664, false, false, "is refused: group or others may write it (mode 0664)"},
    {"another user's", 0644, true, false, "is refused: it belongs to user 4242"},
    {"another user's link to it", 0644, false, true, "is refused: it is a link that belongs to user 4242"},
};

TEST_F(ProgramFileScrambling, OnlyAProgramFileOfTheStationsOwnIsReadAndARefusalNamesItAndWhy) {
  for (const auto& c : kProgramRules) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteProgramFile(file("p.lvcf"), bytesOf("<TestProgram/>"), password("Abcd1234")));
    ASSERT_EQ(::chmod(file("p.lvcf.encp").c_str(), c.mode), 0);
    std::string named = file("p.lvcf.encp");
    if (c.anotherUsersLink) {
      named = file("q.lvcf.encp");
      fs::remove(named);
      fs::create_symlink(file("p.lvcf.encp"), named);
    }
    if ((c.anotherUsersFile && !testsupport::handToAnotherUser(file("p.lvcf.encp"))) ||
        (c.anotherUsersLink && !testsupport::handToAnotherUser(named))) {
      std::cout << "skipped without root: " << c.what << "\n";
      continue;
    }
    const auto content = ReadProgramFile(named);
    const std::string& refusal = content.error();
    if (c.refusal == nullptr) {
      EXPECT_TRUE(content.ok());
      EXPECT_EQ(refusal, "");
    } else {
      EXPECT_FALSE(content.ok());
      EXPECT_EQ(refusal.rfind("program file " + named + " ", 0), 0u) << refusal;
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    }
    fs::remove(file("p.lvcf.encp"));
  }
}

TEST_F(ProgramFileScrambling, AMissingProgramFileIsNoRefusal) {
  ProgramPassword found{};
  const auto read = Decrypt_PswFile(file("none.lvcf.encp"), found);
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(read.error(), "") << "the first start of a station has no working program yet";
}

}  // namespace
