#include "platform/keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/crypto.h"
#include "platform/paths.h"

namespace {

namespace fs = std::filesystem;
using platform::Keys;

const fs::path kFixtures = fs::path(LV_FIXTURES_DIR) / "keys";

template <std::size_t N>
std::string hexOf(const std::array<std::uint8_t, N>& bytes) {
  return platform::crypto::toHex(bytes);
}

TEST(KeysTest, ReadsEveryValueOfTheTestFile) {
  const Keys keys = Keys::fromFile(kFixtures / "keys.ini");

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
  EXPECT_NE(hexOf(keys.programFileKey().value().key), hexOf(test.programFileKey().value().key));
}

TEST(KeysTest, MissingFileNamesTheFileAndTheKeyWhereTheKeyIsNeeded) {
  const fs::path missing = kFixtures / "no-such-folder" / "keys.ini";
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

TEST(KeysTest, ScopedKeysStandInForTheStationFile) {
  const Keys test = Keys::fromFile(kFixtures / "keys.ini");
  {
    platform::ScopedKeys scoped(test);
    EXPECT_EQ(&Keys::station(), &test);
  }
  EXPECT_NE(&Keys::station(), &test);
  EXPECT_EQ(Keys::stationFile(), platform::programFolder() / "keys.ini");
}

}  // namespace
