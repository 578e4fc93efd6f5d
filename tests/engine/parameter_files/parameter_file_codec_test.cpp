#include "engine/parameter_files/parameter_file_codec.h"

#include <gtest/gtest.h>

#include <tuple>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/parameter_files/xmls_ids.h"
#include "platform/keys.h"
#include "platform/ui_services.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "support/file_text.h"

namespace testprogram {
namespace {

using testsupport::readText;
using testsupport::replaced;

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(LV_FIXTURES_DIR) / "parameter_files";
const fs::path kTestKeys = fs::path(LV_FIXTURES_DIR) / "keys" / "keys.ini";

// Digests from `openssl sha1` of the committed fixtures.
//   plain.xml    68fd8763260fd12291a949b19af7b4ea0b48ad34
//   openssl.xmls 7bbe2fade977a2d62c1ae889280e750e4890ce0c
constexpr XmlsIds kPlainIds{0xad34, 0x0b48};
// The ids are the tail of the digest: this one ends in 4890ce0c, so the last two bytes give
// XMLS_ID1 = 0xce0c and the two before them XMLS_ID2 = 0x4890.
constexpr XmlsIds kOpensslIds{0xce0c, 0x4890};

// Holds the state the codecs share within one test. GoogleTest builds a new fixture object for
// each test, so a load in one test cannot colour the next.
class ParameterFileCodecTest : public ::testing::Test {
 protected:
  ParameterFileCodecTest() {
    // The first five names match the entries of plain.xml, where the two sizes appear without the
    // "(x10)" suffix. The two id entries are there to receive the fingerprint, which the file
    // itself does not carry.
    for (const char* name : {"Phy_W_mm(x10)", "Phy_H_mm(x10)", "CALIBRATION_A00",
                             "TRK_DA1_MINASSIGN", "GAIN", "XMLS_ID1", "XMLS_ID2"}) {
      model_.insertEntry(name, "", 1, 0, 0, 0, 2, 0, 0xFFFF);
    }
    model_.create_label_vector_map();
    table_.emplace_back("Hardware ID", "", "Identification", "Product", 0x100, 1, 4, "0x0");
    table_.emplace_back("Serial Number", "", "Identification", "Product", 0x104, 2, 4, "0");
    table_.emplace_back("Extra", "", "Identification", "Product", 0x108, 2, 4, "5");
    // Rows start as up to date so that a test can see which of them a load has marked as changed.
    for (auto& p : table_) p.set_UpToDate(true);
  }

  // The codec gets pointers to the fixture's model and table, so it must not outlive the fixture.
  // Tests call this again wherever a new codec over the same data will do.
  ParameterFileCodec codec(std::uint8_t protocol = 1, bool attached = true) {
    return ParameterFileCodec(ParameterFileTarget{&model_, &table_, {protocol, attached}}, false);
  }
  std::string fixture(std::string_view name) const { return (kFixtures / name).string(); }
  std::string write(std::string_view name, std::string_view content) const {
    return dir_.write(name, content).string();
  }

  // Order matters from here: members are constructed as declared, so keys_ must precede
  // scopedKeys_, and ui_ must precede scopedUi_, which are built from them. Destruction runs the
  // other way round, ending each scope before its source goes.
  platform::Keys keys_ = platform::Keys::fromFile(kTestKeys);
  platform::ScopedKeys scopedKeys_{keys_};
  ScriptedUi ui_;
  platform::ScopedUi scopedUi_{ui_};
  TempDir dir_;
  parameters::Parameters model_;
  RandomAccessTable table_;
};

TEST_F(ParameterFileCodecTest, PlainFileFillsModelTableAndImageAndStampsItsFingerprint) {
  // Kept in a variable because chkXmlsId() is asked of the same codec after the load.
  auto c = codec();
  XXMLSTRUCT image;
  // The first flag asks for the calibration entries, the second for stamping the fingerprint into
  // the model.
  ASSERT_TRUE(c.LoadXMLS(fixture("plain.xml"), false, true, "", image)) << ui_.shown().size();
  EXPECT_TRUE(ui_.shown().empty());

  // The ampersand entity is expected undecoded, so the image holds the text in its escaped form.
  EXPECT_EQ(image.header.FirmwareName, "S 1.3.30 &amp; test");
  EXPECT_EQ(image.header.Hash, "abc");
  EXPECT_EQ(image.header.AuthenticationHash, "0123456789abcdef");
  ASSERT_EQ(image.parameterCount, 5);
  ASSERT_EQ(image.randomCount, 2);  // the Interfaces entry is never read
  EXPECT_EQ(image.random[0].Name, "Hardware ID");
  EXPECT_EQ(image.random[0].DisplayName, "HW id");
  EXPECT_EQ(image.params[0].Name, "Phy_W_mm");  // the image keeps the file's names
  EXPECT_EQ(image.params[1].DisplayName, "Height");
  EXPECT_EQ(image.params[4].AsHexa, "yes");
  EXPECT_EQ(image.params[4].UID, "17");

  // The file's Phy_W_mm lands in the model's Phy_W_mm(x10) without scaling: 0x960 is 2400 on both
  // sides.
  EXPECT_EQ(model_.get("Phy_W_mm(x10)"), 0x960);
  EXPECT_EQ(model_.get("Phy_H_mm(x10)"), 0x546);
  EXPECT_EQ(model_.get("CALIBRATION_A00"), 0);  // calibration not wanted
  EXPECT_EQ(model_.get("TRK_DA1_MINASSIGN"), 7);
  EXPECT_EQ(model_.get("GAIN"), 0xFF);
  // True here because the codec supplied the ids itself; a file with Reserved entries gives false.
  EXPECT_TRUE(c.chkXmlsId());
  EXPECT_EQ(model_.get("XMLS_ID1"), kPlainIds.XMLS_ID1);
  EXPECT_EQ(model_.get("XMLS_ID2"), kPlainIds.XMLS_ID2);
  EXPECT_EQ(xmlsIdsOfDigest(std::span<const std::uint8_t, 20>(image.digest.data(), 20)), kPlainIds);

  // A row the file names takes the file's text and loses its up-to-date mark.
  EXPECT_EQ(table_[0].Value(), "0x00A1B2C3");
  EXPECT_FALSE(table_[0].UpToDate());
  EXPECT_EQ(table_[1].Value(), "4711");
  EXPECT_EQ(table_[2].Value(), "5");  // a parameter the file does not name keeps its value
  EXPECT_TRUE(table_[2].UpToDate());
}

TEST_F(ParameterFileCodecTest, CalibrationEntriesApplyOnlyWhenWanted) {
  XXMLSTRUCT image;
  // Both flags are the reverse of the previous test: calibration is taken, and the id entries stay
  // at their initial 0.
  ASSERT_TRUE(codec().LoadXMLS(fixture("plain.xml"), true, false, "", image));
  EXPECT_EQ(model_.get("CALIBRATION_A00"), 0x1234);
  EXPECT_EQ(model_.get("XMLS_ID1"), 0);  // stamping off
}

TEST_F(ParameterFileCodecTest, FileEncipheredByOpensslLoadsWithItsStoredBytesFingerprint) {
  auto c = codec();
  XXMLSTRUCT image;
  // The content matches plain.xml, yet the ids differ from kPlainIds, because the digest covers
  // the enciphered bytes as stored and not the text inside.
  ASSERT_TRUE(c.LoadXMLS(fixture("openssl.xmls"), false, true, "", image));
  EXPECT_EQ(image.params.size(), 5u);
  EXPECT_EQ(image.header.FirmwareName, "S 1.3.30 &amp; test");
  EXPECT_EQ(model_.get("XMLS_ID1"), kOpensslIds.XMLS_ID1);
  EXPECT_EQ(model_.get("XMLS_ID2"), kOpensslIds.XMLS_ID2);
  // Recomputes the ids directly from the file's bytes. A temporary string lives to the end of the
  // full expression, so the pointer from data() is still valid during the call.
  EXPECT_EQ(xmlsIdsOf(std::span(reinterpret_cast<const std::uint8_t*>(
                                    readText(kFixtures / "openssl.xmls").data()),
                                readText(kFixtures / "openssl.xmls").size())),
            kOpensslIds);
}

TEST_F(ParameterFileCodecTest, ReservedEntriesCarryTheIdsSoNothingIsStamped) {
  // Renames the fourth and fifth entries, whose values are 7 and 0xFF. In file order the first
  // Reserved value becomes XMLS_ID1 and the second XMLS_ID2, even though stamping is switched on.
  // GAIN stays 0 because no entry bears its name any more.
  std::string xml = readText(kFixtures / "plain.xml");
  xml = replaced(xml, "<Name>GAIN</Name>", "<Name>Reserved</Name>");
  xml = replaced(xml, "<Name>TRK_DA1_MINASSIGN</Name>", "<Name>Reserved</Name>");
  auto c = codec();
  XXMLSTRUCT image;
  ASSERT_TRUE(c.LoadXMLS(write("r.xml", xml), false, true, "", image));
  EXPECT_FALSE(c.chkXmlsId());
  EXPECT_EQ(model_.get("XMLS_ID1"), 7);
  EXPECT_EQ(model_.get("XMLS_ID2"), 0xFF);
  EXPECT_EQ(model_.get("GAIN"), 0);
}

TEST_F(ParameterFileCodecTest, RefusedFilesShowTheirMessageAndChangeNothing) {
  const std::string plain = readText(kFixtures / "plain.xml");
  // Each case damages plain.xml in one way or asks for another hash. The GAIN entry has 15
  // children: taking four leaves 11, below the minimum of 12, and taking only UID leaves 14, with
  // AsHexa unpaired. The random entry drops from 10 to 8, below 9. 0x10000 is one above the limit
  // 0xFFFF. The authentication case differs from the file's hash only in letter case, so that
  // check is case-sensitive.
  const struct {
    const char* what;
    std::string xml;
    std::string expectedAuth;
    const char* text;  // empty: the path-dependent "Parsing XMLS file" text
    const char* caption;
  } cases[] = {
      {"parse error", plain.substr(0, plain.size() - 20), "", nullptr, "Corrupted file"},
      {"eleven children",
       replaced(plain, "<Protect>internal</Protect>\n      <DisplayName>Gain</DisplayName>\n      "
                       "<AsHexa>yes</AsHexa>\n      <UID>17</UID>", ""),
       "",
       "Parameter 5 of Parameters has 11 child elements; at least 12 are needed",
       "Ooops, an error occured. Please try again."},
      {"fourteen children", replaced(plain, "<UID>17</UID>", ""), "",
       "Parameter 5 of Parameters has 14 child elements; AsHexa comes without UID",
       "Ooops, an error occured. Please try again."},
      {"fifteen children first", replaced(plain, "<HighLimit>0xffff</HighLimit>\n      <Protect>false</Protect>",
                "<HighLimit>0xffff</HighLimit><Protect>false</Protect><DisplayName/><AsHexa/><UID/>"),
       "", "This file comes from FW lower than 2.5.x and needs to be converted first.",
       "File conversion needed"},
      {"not hex", replaced(plain, "<Data>0x00FF</Data>", "<Data>0xGG</Data>"), "",
       "Parsing parameter [GAIN] is fail !", ""},
      {"outside limits", replaced(plain, "<Data>0x00FF</Data>", "<Data>0x10000</Data>"), "",
       "Parsing parameter [GAIN] is fail !", ""},
      {"unknown name", replaced(plain, "<Name>GAIN</Name>", "<Name>NOPE</Name>"), "",
       "Parsing parameter [NOPE] is fail !", ""},
      {"authentication", plain, "0123456789ABCDEF", "AuthenticationHash Fail.", "Load XMLS Fail"},
      {"random too short",
       replaced(plain, "<Protect>true</Protect>\n      <DisplayName>HW id</DisplayName>", ""), "",
       "Parameter 2 of RandomAccessParameters has 8 child elements; at least 9 are needed",
       "Ooops, an error occured. Please try again."},
  };
  for (const auto& c : cases) {
    // Without this the messages of earlier cases would add up and break the count of one per case.
    ui_.clear();
    // Snapshots taken before the load; entries ahead of the bad one are valid, so a codec that
    // applied values while still parsing would show up as a difference.
    const parameters::Parameters before(model_);
    const RandomAccessTable tableBefore = table_;
    const std::string path = write("bad.xml", c.xml);
    XXMLSTRUCT image;
    // A marker in the output image: if it survives, the refused load did not write to the caller's
    // image.
    image.header.MoreInfo = "untouched";
    EXPECT_FALSE(codec().LoadXMLS(path, false, true, c.expectedAuth, image)) << c.what;
    ASSERT_EQ(ui_.messages().size(), 1u) << c.what;
    // A null text leaves the wording unchecked; the message count and the caption are still
    // compared.
    if (c.text != nullptr) {
      EXPECT_EQ(ui_.messages()[0].text, c.text) << c.what;
    }
    EXPECT_EQ(ui_.messages()[0].caption, c.caption) << c.what;
    EXPECT_EQ(model_.getConfiguration(), before.getConfiguration()) << c.what;
    EXPECT_EQ(table_[0].Value(), tableBefore[0].Value()) << c.what;
    EXPECT_EQ(image.header.MoreInfo, "untouched") << c.what;
  }
}

TEST_F(ParameterFileCodecTest, EmptyParametersSectionDependsOnTheController) {
  const std::string xml =
      "<Configuration><Header><FirmwareName>x</FirmwareName></Header><Parameters/></Configuration>";
  const std::string path = write("empty.xml", xml);
  XXMLSTRUCT image;
  // Only the attached flag differs between the two loads; the protocol is 1 in both. Detached
  // gives the parse failure text with the path, attached the general error caption.
  EXPECT_FALSE(codec(1, false).LoadXMLS(path, false, true, "", image));
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].text, "Parsing XMLS file " + path + " is fail");
  ui_.clear();
  EXPECT_FALSE(codec(1, true).LoadXMLS(path, false, true, "", image));
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].caption, "Ooops, an error occured. Please try again.");
}

TEST_F(ParameterFileCodecTest, EmptyModelOrMissingFileFailSilently) {
  XXMLSTRUCT image;
  EXPECT_FALSE(codec().LoadXMLS((dir_ / "missing.xml").string(), false, true, "", image));
  // The file is a good one this time, so the refusal comes from the model having no entries.
  parameters::Parameters empty;
  ParameterFileCodec onEmpty(ParameterFileTarget{&empty, &table_, {1, true}}, false);
  EXPECT_FALSE(onEmpty.LoadXMLS(fixture("plain.xml"), false, true, "", image));
  EXPECT_TRUE(ui_.shown().empty());
}

TEST_F(ParameterFileCodecTest, ForeignKeyOrPlainNameOfAnEncipheredFileFails) {
  // The file name's extension decides the reading: plain text named .xmls is put through
  // decryption and fails there, before any XML is parsed.
  const std::string foreign = write("f.xmls", readText(kFixtures / "plain.xml"));
  XXMLSTRUCT image;
  EXPECT_FALSE(codec().LoadXMLS(foreign, false, true, "", image));
  ASSERT_EQ(ui_.messages().size(), 1u);
  // rfind with position 0 tests for a prefix, leaving the rest of the message, which may vary,
  // unchecked.
  EXPECT_EQ(ui_.messages()[0].text.rfind("Read failed with error: ", 0), 0u);

  ui_.clear();
  // The reverse mix-up: enciphered bytes named .xml go straight to the XML parser.
  const std::string asXml = write("o.xml", readText(kFixtures / "openssl.xmls"));
  EXPECT_FALSE(codec().LoadXMLS(asXml, false, true, "", image));
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].caption, "Corrupted file");
}

TEST_F(ParameterFileCodecTest, ControllerImageTakesModelValuesExceptSkippedEntries) {
  auto c = codec();
  XXMLSTRUCT fileImage;
  ASSERT_TRUE(c.LoadXMLS(fixture("plain.xml"), false, false, "", fileImage));
  // Moves the model away from the file in both kinds of entry: GAIN should reach the new image,
  // while the next two values, 9 and 5, should be passed over.
  model_.set("GAIN", 0x1F);
  model_.set("TRK_DA1_MINASSIGN", 9);
  model_.set("CALIBRATION_A00", 5);
  table_[0].set_Value("0x00ABCDEF");
  XXMLSTRUCT controller;
  // The file image serves as the template, and values are written in lower-case hex with fixed
  // width: 0x1F becomes 0x001f, and a table row gets eight digits.
  ASSERT_TRUE(c.SaveXMLSStruc(false, "newhash", fileImage, controller));
  EXPECT_EQ(controller.header.AuthenticationHash, "newhash");
  EXPECT_EQ(controller.params[0].Data, "0x0960");
  EXPECT_EQ(controller.params[2].Data, "0x1234");  // calibration keeps the file's value
  EXPECT_EQ(controller.params[3].Data, "0x0007");  // controller-tuned entry too
  EXPECT_EQ(controller.params[4].Data, "0x001f");
  EXPECT_EQ(controller.random[0].Data, "0x00abcdef");
  EXPECT_FALSE(ParameterFileCodec::CompareIniStruc(fileImage, controller));
  // Restoring GAIN and the table row is enough for equality. The calibration and tracking entries
  // still differ in the model, but the built image took those from the file. 0x00ff against 0x00FF
  // also passes, as letter case is ignored for this UI type.
  model_.set("GAIN", 0xFF);
  table_[0].set_Value("0x00A1B2C3");
  ASSERT_TRUE(c.SaveXMLSStruc(false, "", fileImage, controller));
  EXPECT_EQ(controller.params[4].Data, "0x00ff");
  EXPECT_TRUE(ParameterFileCodec::CompareIniStruc(fileImage, controller));
}

// A text the controller holds (a serial number, a name) keeps its letter case in
// the controller image, so that it compares equal with the file that gave it.
TEST_F(ParameterFileCodecTest, ControllerImageKeepsTheCaseOfTexts) {
  table_.emplace_back("Name", "", "Identification", "Product", 0x10C, 7, 16, "SN4711");
  table_.emplace_back("Label", "", "Identification", "Product", 0x11C, 4, 32, "Bench A");
  table_[0].set_Value("0x00A1B2C3");
  XXMLSTRUCT fileImage;
  for (const auto& [name, ui, data] : {std::tuple{"Hardware ID", "1", "0x00A1B2C3"},
                                       std::tuple{"Name", "7", "SN4711"},
                                       std::tuple{"Label", "4", "Bench A"}}) {
    XXMLRANDOM entry;
    entry.Group = "Identification";
    entry.Name = name;
    entry.UIType = ui;
    entry.Data = data;
    fileImage.random.push_back(entry);
  }
  XXMLSTRUCT controller;
  ASSERT_TRUE(codec().SaveXMLSStruc(false, "", fileImage, controller));
  EXPECT_EQ(controller.random[0].Data, "0x00a1b2c3");
  EXPECT_EQ(controller.random[1].Data, "SN4711");
  EXPECT_EQ(controller.random[2].Data, "Bench A");
  EXPECT_TRUE(ParameterFileCodec::CompareIniStruc(fileImage, controller));
}

TEST_F(ParameterFileCodecTest, SavedXmlsLoadsBackToTheSameImage) {
  auto c = codec();
  XXMLSTRUCT image;
  ASSERT_TRUE(c.LoadXMLS(fixture("plain.xml"), false, false, "", image));
  const std::string out = (dir_ / "out.xmls").string();
  // Puts a file in place first, so the save has to replace existing content.
  dir_.write("out.xmls", "old content");
  // A name planted where a fixed temporary could lie is never written through.
  TempDir outside;
  const auto victim = outside.write("victim.txt", "outside");
  fs::create_symlink(victim, out + ".saving");
  // Counted after planting the link, so an equal count after the save shows that no temporary file
  // was left behind.
  const auto before = std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator());
  ASSERT_TRUE(c.SaveXMLS(out, "", image));
  EXPECT_EQ(testsupport::readText(victim), "outside");
  EXPECT_TRUE(fs::is_symlink(out + ".saving"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), before);
  XXMLSTRUCT again;
  ASSERT_TRUE(c.LoadXMLS(out, false, false, "", again));
  // The digest belongs to the stored bytes, which differ between plain.xml and the enciphered
  // copy. It is evened out so that the comparison covers everything else.
  again.digest = image.digest;
  EXPECT_EQ(again, image);

  // Always enciphered, whatever the name: loading it as plain XML is a parse error.
  const std::string plainName = (dir_ / "out.xml").string();
  ASSERT_TRUE(c.SaveXMLS(plainName, "override", image));
  EXPECT_FALSE(c.LoadXMLS(plainName, false, false, "", again));
  EXPECT_EQ(ui_.messages().back().caption, "Corrupted file");
  fs::rename(plainName, dir_ / "renamed.xmls");
  // Under the .xmls name the same bytes load, and the expected hash "override" matches, so the
  // save wrote the hash it was given.
  ASSERT_TRUE(c.LoadXMLS((dir_ / "renamed.xmls").string(), false, false, "override", again));
}

TEST_F(ParameterFileCodecTest, SaveIntoAMissingFolderFailsWithTheSaveCaption) {
  XXMLSTRUCT image;
  ASSERT_TRUE(codec().LoadXMLS(fixture("plain.xml"), false, false, "", image));
  EXPECT_FALSE(codec().SaveXMLS((dir_ / "no" / "such" / "x.xmls").string(), "", image));
  // Must be an ASSERT: back() on an empty list would be undefined behaviour.
  ASSERT_FALSE(ui_.messages().empty());
  EXPECT_EQ(ui_.messages().back().caption, "SaveXMLS Error");
  EXPECT_EQ(ui_.messages().back().text.rfind("Failed to create/open filestream with error: ", 0), 0u);
}

// Builds an entry with the fields the comparison rules turn on; the rest keep their defaults and
// so match between two entries.
XXMLPARAMS param(std::string ui, std::string data, std::string protect = "false") {
  XXMLPARAMS p;
  p.Group = "G";
  p.Name = "N";
  p.UIType = std::move(ui);
  p.Data = std::move(data);
  p.Protect = std::move(protect);
  return p;
}

// Numbers written in hexadecimal compare without regard to letter case, texts
// exactly: a parameter entry's UI types 0 to 3 and 5 are numbers, the identification
// entries' kinds 1 (hexadecimal bytes), 2 (decimal) and 3 (on/off).
TEST(CompareIniStruc, DataCaseAndProtectionRules) {
  const struct {
    const char* ui;
    const char* a;
    const char* b;
    const char* protectB;
    bool equal;        // as parameter entries
    bool randomEqual;  // as identification entries
  } cases[] = {
      {"1", "0x00FF", "0x00ff", "false", true, true},
      {"2", "0x00FF", "0x00ff", "false", true, true},
      {"0", "0x00FF", "0x00ff", "false", true, false},
      {"3", "0x00FF", "0x00ff", "false", true, true},
      {"5", "0x00FF", "0x00ff", "false", true, false},
      {"1 ", "0x00FF", "0x00ff", "false", false, false},
      {"4", "SN4711", "sn4711", "false", false, false},
      {"4", "SN4711", "SN4711", "false", true, true},
      {"7", "SN4711", "sn4711", "false", false, false},
      {"7", "SN4711", "SN4711", "false", true, true},
      {"6", "QUJD", "qujd", "false", false, false},
      {"1", "0x0001", "0x0002", "Internal", true, true},
      {"1", "0x0001", "0x0002", "internal", false, false},
      {"1", "0x0001", "0x0001", "true", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "UI type \"" << c.ui << "\", " << c.a << " and " << c.b
                                      << ", " << c.protectB);
    XXMLSTRUCT a, b;
    a.params.push_back(param(c.ui, c.a));
    b.params.push_back(param(c.ui, c.b, c.protectB));
    EXPECT_EQ(ParameterFileCodec::CompareIniStruc(a, b), c.equal);
    XXMLSTRUCT ra, rb;
    XXMLRANDOM x;
    x.Group = "Identification";
    x.UIType = c.ui;
    x.Data = c.a;
    ra.random.push_back(x);
    x.Data = c.b;
    x.Protect = c.protectB;
    rb.random.push_back(x);
    EXPECT_EQ(ParameterFileCodec::CompareIniStruc(ra, rb), c.randomEqual) << "identification entry";
  }
}

TEST(CompareIniStruc, ComparedAndIgnoredFields) {
  XXMLSTRUCT a;
  a.header = {"fw", "info", "hash", "auth"};
  a.params.push_back(param("1", "0x0001"));
  XXMLRANDOM r;
  r.Group = "tcop";
  r.Data = "1";
  a.random.push_back(r);
  // Changes one thing in a new copy of the base image, so a result of true can be put down to that
  // change alone.
  const auto differs = [&](auto change) {
    XXMLSTRUCT b = a;
    change(b);
    return !ParameterFileCodec::CompareIniStruc(a, b);
  };
  EXPECT_FALSE(differs([](XXMLSTRUCT& b) { b.params[0].Description = "other"; }));
  EXPECT_FALSE(differs([](XXMLSTRUCT& b) { b.params[0].DisplayName = "other"; }));
  EXPECT_FALSE(differs([](XXMLSTRUCT& b) { b.params[0].Protect = "true"; }));
  EXPECT_FALSE(differs([](XXMLSTRUCT& b) { b.random[0].Data = "2"; }));  // ignored group
  EXPECT_FALSE(differs([](XXMLSTRUCT& b) { b.digest[0] = 1; }));
  // Group "G" against "g" shows that this field is compared with letter case, as are the header
  // hashes further down.
  EXPECT_TRUE(differs([](XXMLSTRUCT& b) { b.params[0].Group = "g"; }));
  EXPECT_TRUE(differs([](XXMLSTRUCT& b) { b.params[0].Chip = "1"; }));
  EXPECT_TRUE(differs([](XXMLSTRUCT& b) { b.params[0].UID = "1"; }));
  EXPECT_TRUE(differs([](XXMLSTRUCT& b) { b.params[0].AsHexa = "yes"; }));
  EXPECT_TRUE(differs([](XXMLSTRUCT& b) { b.params[0].HighLimit = "0x1"; }));
  EXPECT_TRUE(differs([](XXMLSTRUCT& b) { b.params.push_back(b.params[0]); }));
  // The entry's data is ignored for its group, but its presence is not: one entry against none is
  // a difference.
  EXPECT_TRUE(differs([](XXMLSTRUCT& b) { b.random.clear(); }));
  EXPECT_TRUE(differs([](XXMLSTRUCT& b) { b.header.Hash = "HASH"; }));
  EXPECT_TRUE(differs([](XXMLSTRUCT& b) { b.header.MoreInfo = ""; }));
  EXPECT_TRUE(differs([](XXMLSTRUCT& b) { b.header.AuthenticationHash = "AUTH"; }));
}

}  // namespace
}  // namespace testprogram
