/*
 * Checks how the station's keys are read from an ini file, refused and reported. Keys::fromFile()
 * judges the file's owner and mode and its size, then parses the text; it returns a Keys object
 * even when this fails. Each getter then yields a value or an error text, so a fault surfaces
 * where a key is needed, while problems() gathers the faults and fileWarning() tells of a file
 * that is usable but readable by others. Tests that need a certain mode, owner or size work on a
 * copy, which leaves the fixtures alone.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/crypto.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::Keys;

const fs::path kFixtures = fs::path(LV_FIXTURES_DIR) / "keys";

// Lets keys of different lengths be compared as text; a 16-byte key gives 32 hex digits.
template <std::size_t N>
std::string hexOf(const std::array<std::uint8_t, N>& bytes) {
  return platform::crypto::toHex(bytes);
}

TEST(KeysTest, ReadsEveryValueOfTheTestFile) {
  const Keys keys = Keys::fromFile(kFixtures / "keys.ini");

  // value() is read after ok() has been asserted, here and below, so a refused key ends the test
  // with its own error text.
  ASSERT_TRUE(keys.xmlsKey().ok()) << keys.xmlsKey().error();
  EXPECT_EQ(hexOf(keys.xmlsKey().value().key), "b4c223afbfd990b7cd03b0097b563752");
  EXPECT_EQ(hexOf(keys.xmlsKey().value().iv), "78344b809810d4970e3f");
  ASSERT_TRUE(keys.configurationFileKey().ok());
  EXPECT_EQ(hexOf(keys.configurationFileKey().value().key), "3a83a10632231eb0478439ed8610d985");
  ASSERT_TRUE(keys.programFileKey().ok());
  EXPECT_EQ(hexOf(keys.programFileKey().value().key), "93a6facb5aa067ec");
  EXPECT_EQ(hexOf(keys.programFileKey().value().iv), "e577b2fb388206762a5d");

  ASSERT_TRUE(keys.passwordTrailer().ok()) << keys.passwordTrailer().error();
  EXPECT_EQ(keys.passwordTrailer().value().indexPosition, 300u);
  EXPECT_EQ(keys.passwordTrailer().value().stride, 5u);
  EXPECT_EQ(keys.passwordTrailer().value().mask, 0xb7a62b3au);

  ASSERT_TRUE(keys.powerKey().ok());
  const auto& power = keys.powerKey().value();
  EXPECT_EQ(std::string(power.begin(), power.end()), "TestPSW1");
  ASSERT_TRUE(keys.parameterFileAuthentication().ok());
  EXPECT_EQ(keys.parameterFileAuthentication().value(), "61c1e0eab153b2a57c3b4a9293ba6060dc9cba44");
  ASSERT_TRUE(keys.libraryCheck().ok());
  EXPECT_EQ(hexOf(keys.libraryCheck().value().challenge), "8f1a2199a653afed7b751bdc6f43caf19b");
  EXPECT_EQ(hexOf(keys.libraryCheck().value().answer), "e7e671316042f1af60e71adfea408eea");
}

TEST(KeysTest, ShippedDemoFileIsComplete) {
  const Keys keys = Keys::fromFile(fs::path(LV_SOURCE_DIR) / "data" / "keys.ini");
  EXPECT_TRUE(keys.xmlsKey().ok()) << keys.xmlsKey().error();
  EXPECT_TRUE(keys.configurationFileKey().ok()) << keys.configurationFileKey().error();
  EXPECT_TRUE(keys.programFileKey().ok()) << keys.programFileKey().error();
  EXPECT_TRUE(keys.passwordTrailer().ok()) << keys.passwordTrailer().error();
  EXPECT_TRUE(keys.powerKey().ok()) << keys.powerKey().error();
  EXPECT_TRUE(keys.parameterFileAuthentication().ok());
  EXPECT_TRUE(keys.libraryCheck().ok()) << keys.libraryCheck().error();
  // Demo and test values must never be the same keys.
  const Keys test = Keys::fromFile(kFixtures / "keys.ini");
  // Comparing one key is enough to notice the test file being shipped as the demo file, or the
  // reverse.
  EXPECT_NE(hexOf(keys.programFileKey().value().key), hexOf(test.programFileKey().value().key));
}

TEST(KeysTest, MissingFileNamesTheFileAndTheKeyWhereTheKeyIsNeeded) {
  const fs::path missing = kFixtures / "no-such-folder" / "keys.ini";
  // Loading a missing file does not fail by itself; the fault is kept and handed out by each
  // getter.
  const Keys keys = Keys::fromFile(missing);
  const std::string errors[] = {keys.xmlsKey().error(), keys.configurationFileKey().error(),
                                keys.programFileKey().error(), keys.passwordTrailer().error(),
                                keys.powerKey().error(), keys.parameterFileAuthentication().error(),
                                keys.libraryCheck().error()};
  for (const auto& e : errors) {
    EXPECT_NE(e.find(missing.string()), std::string::npos) << e;
    EXPECT_NE(e.find("missing"), std::string::npos) << e;
  }
  EXPECT_NE(keys.programFileKey().error().find("[ProgramFile] Key"), std::string::npos);
}

TEST(KeysTest, MalformedValuesAreRefusedWithoutShowingThem) {
  const Keys keys = Keys::fromFile(kFixtures / "malformed" / "keys.ini");
  // The one good key among the bad ones still works.
  EXPECT_TRUE(keys.configurationFileKey().ok()) << keys.configurationFileKey().error();

  // Each row pairs an error with the section and key it must name and with a piece of text it must
  // not repeat, since error texts may end up where keys must not be seen.
  const struct {
    std::string error;
    const char* names;
    const char* value;  // a piece of the bad value, which must not appear
  } cases[] = {
      {keys.xmlsKey().error(), "[XMLS] Key", "b4c223af"},  // section found in any case
      {keys.programFileKey().error(), "[ProgramFile] Key", "93a6facb"},
      {keys.passwordTrailer().error(), "[PasswordTrailer] IndexPosition", "260"},
      {keys.powerKey().error(), "[Station] PowerKey", "Short"},
      {keys.parameterFileAuthentication().error(), "[ParameterFile] AuthenticationHash", "61c1e0"},
      {keys.libraryCheck().error(), "[LibraryCheck] Answer", "8f1a2199"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.error.empty()) << c.names;
    EXPECT_NE(c.error.find(c.names), std::string::npos) << c.error;
    EXPECT_EQ(c.error.find(c.value), std::string::npos) << c.error;
  }
}

// A copy of the test keys file in a folder of its own, with the given mode.
struct KeysCopy {
  // The folder is declared before the file because the file's path is built from it.
  TempDir dir;
  fs::path file = dir / "keys.ini";
  explicit KeysCopy(fs::perms mode) {
    fs::copy_file(kFixtures / "keys.ini", file);
    // The mode is set after copying, since copy_file brings along the fixture's own mode;
    // permissions() replaces it and is not narrowed by the umask.
    fs::permissions(file, mode);
  }
};

// Refusal and warning are judged separately. Write permission for group or others refuses the
// file, as does an owner other than the station's user or root; read permission for others merely
// warns. Mode 0666 therefore gets both, even with root as owner, while 0640 gets neither.
TEST(KeysFileAccess, OnlyTheStationsUserOrRootMayOwnAndWriteIt) {
  constexpr std::uint32_t kStation = 1000;
  const struct {
    std::uint32_t owner, mode;
    const char* refusal;  // a piece of the refusal, or nullptr
    bool warned;
  } cases[] = {
      {kStation, 0600, nullptr, false},
      {0, 0400, nullptr, false},
      {kStation, 0640, nullptr, false},
      {kStation, 0644, nullptr, true},
      {kStation, 0620, "group or others may write it (mode 0620)", false},
      {kStation, 0602, "group or others may write it (mode 0602)", false},
      {0, 0666, "group or others may write it (mode 0666)", true},
      {4242, 0600, "belongs to user 4242, not to the station's user 1000 or root", false},
  };
  for (const auto& c : cases) {
    // Owner and mode are passed in as plain numbers, so the table covers root and a foreign user
    // without handing over a real file.
    const auto access = platform::judgeKeysFileAccess("/st/keys.ini", c.owner, c.mode, kStation);
    if (c.refusal == nullptr) {
      EXPECT_EQ(access.refusal, "") << std::oct << c.mode;
    } else {
      EXPECT_NE(access.refusal.find(c.refusal), std::string::npos) << access.refusal;
      // Searching backwards from position 0 can match at the very start alone, so this tests the
      // beginning of the message.
      EXPECT_EQ(access.refusal.rfind("keys file /st/keys.ini is refused: ", 0), 0u) << access.refusal;
    }
    EXPECT_EQ(!access.warning.empty(), c.warned) << std::oct << c.mode;
    if (c.warned) {
      EXPECT_NE(access.warning.find("/st/keys.ini may be read by other users"), std::string::npos)
          << access.warning;
    }
  }
}

TEST(KeysTest, AFileOthersMayWriteIsRefusedForEveryKey) {
  // These bits make mode 0626: the write bits refuse the file, and the read bit for others adds
  // the warning checked at the end.
  KeysCopy copy(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write |
                fs::perms::others_read | fs::perms::others_write);
  const Keys keys = Keys::fromFile(copy.file);
  EXPECT_FALSE(keys.xmlsKey().ok());
  EXPECT_FALSE(keys.powerKey().ok());
  EXPECT_NE(keys.powerKey().error().find("group or others may write it"), std::string::npos)
      << keys.powerKey().error();
  // A refused file counts as one problem, not as one for each key it would have supplied.
  ASSERT_EQ(keys.problems().size(), 1u);
  EXPECT_NE(keys.problems()[0].find(copy.file.string()), std::string::npos);
  EXPECT_FALSE(keys.fileWarning().empty());
}

TEST(KeysTest, AFileOthersMayReadIsUsedWithAWarning) {
  // Mode 0604 lets others read but not write, so the keys work and the warning quotes the mode.
  KeysCopy readable(fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  const Keys keys = Keys::fromFile(readable.file);
  EXPECT_TRUE(keys.powerKey().ok()) << keys.powerKey().error();
  EXPECT_TRUE(keys.problems().empty());
  EXPECT_NE(keys.fileWarning().find("may be read by other users (mode 0604)"), std::string::npos)
      << keys.fileWarning();

  KeysCopy kept(fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Keys::fromFile(kept.file).fileWarning(), "");
}

TEST(KeysTest, AFileOfAnotherUserIsRefused) {
  // With mode 0600 the permissions give no reason to refuse, which leaves the owner as the one
  // cause. The group id of -1 in the chown call keeps the group unchanged.
  KeysCopy copy(fs::perms::owner_read | fs::perms::owner_write);
  // Handing a file to someone else takes root, as CI runs.
  if (::chown(copy.file.c_str(), 4242, static_cast<gid_t>(-1)) != 0) {
    GTEST_SKIP() << "only root can hand the file to another user";
  }
  const Keys keys = Keys::fromFile(copy.file);
  EXPECT_FALSE(keys.programFileKey().ok());
  ASSERT_EQ(keys.problems().size(), 1u);
  EXPECT_NE(keys.problems()[0].find("belongs to user 4242"), std::string::npos) << keys.problems()[0];
}

TEST(KeysTest, AnIncompleteFileNamesEachMissingKey) {
  TempDir dir;
  const auto file = dir.write("keys.ini", "[XMLS]\nKey=b4c223afbfd990b7cd03b0097b563752\n");
  // Set explicitly, because a generous umask could leave the group able to write; the file would
  // then be refused as a whole and the missing keys would not be listed.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  const auto problems = Keys::fromFile(file).problems();
  // Seven entries match the seven getters, in the order in which the tests above call them: the
  // XMLS key lacks its IV and comes first, and the power key is fifth, at index 4.
  ASSERT_EQ(problems.size(), 7u);
  EXPECT_EQ(problems[0], file.string() + ": [XMLS] IV is missing");
  EXPECT_EQ(problems[4], file.string() + ": [Station] PowerKey is missing");
  EXPECT_TRUE(Keys::fromFile(kFixtures / "keys.ini").problems().empty());
}

TEST(KeysTest, AFileFarLargerThanAnyKeysFileIsRefusedUnread) {
  KeysCopy copy(fs::perms::owner_read | fs::perms::owner_write);
  // Sparse: a terabyte by its size, next to nothing on the disk. Taken at its
  // word, the size alone asks for more memory than the station has.
  fs::resize_file(copy.file, std::uintmax_t{1} << 40);
  const Keys keys = Keys::fromFile(copy.file);
  EXPECT_FALSE(keys.powerKey().ok());
  ASSERT_EQ(keys.problems().size(), 1u);
  // The limit is 65536 bytes, and the file claims 2^40. Comparing the whole message also shows
  // that the size is the reason given, not the owner or the mode.
  EXPECT_EQ(keys.problems()[0],
            "keys file " + copy.file.string() + " cannot be read: it is larger than 65536 bytes");
}

TEST(KeysTest, TheTextIsWipedOnceTheKeysAreTaken) {
  std::ifstream in(kFixtures / "keys.ini", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t size = text.size();
  // Guards the last check: an empty text would contain nothing but zeros without having been
  // wiped.
  ASSERT_GT(size, 100u);
  // fromText() overwrites the caller's own string, so the power key read afterwards must come from
  // a copy that Keys holds.
  const Keys keys = Keys::fromText(text, "keys.ini");
  ASSERT_TRUE(keys.powerKey().ok());
  const auto& power = keys.powerKey().value();
  EXPECT_EQ(std::string(power.begin(), power.end()), "TestPSW1");
  // The length must stay as it was. Merely clearing the string would also leave no other character
  // to find, but the old bytes could remain in its buffer.
  ASSERT_EQ(text.size(), size);
  EXPECT_EQ(text.find_first_not_of('\0'), std::string::npos);
}

TEST(KeysTest, ScopedKeysStandInForTheStationFile) {
  const Keys test = Keys::fromFile(kFixtures / "keys.ini");
  {
    // Equal addresses show that station() hands out the very object given here, not a copy, so
    // that object has to outlive the scope. Leaving the block brings back the former keys.
    platform::ScopedKeys scoped(test);
    EXPECT_EQ(&Keys::station(), &test);
  }
  EXPECT_NE(&Keys::station(), &test);
  EXPECT_EQ(Keys::stationFile(), platform::programFolder() / "keys.ini");
}

}  // namespace
