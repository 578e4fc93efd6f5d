/*
 * Feeds configuration XML to DeviceParameters and checks what arrives in the device's parameter
 * model, in its random-access table and in the loader's own snapshot and records. The first load
 * fills all of these. A further load is a reload: it checks the file against what was recorded and
 * updates the snapshot and the table, but leaves the model alone. destroyConfig empties
 * everything, so the load after it is a first one again. Enciphered files pass through
 * decipherConfigurationFile, under the keys installed at that moment, before they reach the
 * loader.
 */
#include "ui/core/device_parameters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "platform/compiler_quirks.h"
#include "platform/keys.h"
#include "platform/ui_services.h"
#include "support/scripted_ui.h"
#include "support/file_text.h"

namespace LumivaneGUI {
namespace {

using testsupport::readText;
using testsupport::replaced;

namespace fs = std::filesystem;

const fs::path kConfig = fs::path(LV_FIXTURES_DIR) / "config";
const fs::path kTestKeys = fs::path(LV_FIXTURES_DIR) / "keys" / "keys.ini";

// A view without a copy: the text must outlive the span, so do not pass a temporary whose span is
// kept beyond the call.
std::span<const std::uint8_t> bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Builds the older form of an element, with twelve children; the newer form has fifteen. The
// HighLimit of 0xFFFFF lies above the values such as 0x12345 used below, so a refusal of those
// comes from the UIType and not from the range. Texts are inserted unescaped and must not hold
// markup characters.
std::string legacyParam(std::string_view group, std::string_view name, int ui,
                        std::string_view data) {
  return "<Parameter><Group>" + std::string(group) + "</Group><SubGroup>s</SubGroup><Name>" +
         std::string(name) + "</Name><Description>d</Description><UIType>" + std::to_string(ui) +
         "</UIType><Chip>0</Chip><Address>0x0001</Address><Data>" + std::string(data) +
         "</Data><NbBytes>2</NbBytes><LowLimit>0x0000</LowLimit><HighLimit>0xFFFFF</HighLimit>"
         "<Protect>false</Protect></Parameter>";
}

// The default header holds the FirmwareName that the loader insists on. A header passed in
// replaces it completely and must bring its own.
std::string document(std::string_view parameters, std::string_view header = "<FirmwareName>f</FirmwareName>") {
  return "<Configuration><Header>" + std::string(header) + "</Header><Parameters>" +
         std::string(parameters) + "</Parameters></Configuration>";
}

class DeviceParametersTest : public ::testing::Test {
 protected:
  // Protocol version 1 is needed for anything to load, since version 2 takes nothing from the
  // file. The type matters for reloads, which stop early on type R.
  DeviceParametersTest() {
    device_.set_ProtocolVersion(1);
    device_.set_ControllerType("S");
  }

  std::string fixture() const { return readText(kConfig / "config.xml"); }

  // The failure text inside the one error, or "" when the load passed.
  std::string load(const std::string& xml) {
    // Only the loader's own error type is turned into a text. Another exception leaves load and
    // fails the test.
    try {
      loader_.LoadXML(bytes(xml));
      return {};
    } catch (const ConfigurationLoadError& e) {
      // Each failing load in these tests also checks that what() is the fixed introduction
      // followed by failure().
      EXPECT_EQ(std::string(e.what()),
                "Ooops, an error occured. Please try again.\nLoadXML() has thrown an exception.\n -> " +
                    e.failure());
      return e.failure();
    }
  }

  ScriptedUi ui_;
  platform::ScopedUi scopedUi_{ui_};
  lv_device::LumivaneDevice device_;
  // Refers to a member of device_ and so must be declared after it, as must the loader, which is
  // built on the same device.
  RandomAccessTable& table_ = device_.m_RandomAccessParameters;
  DeviceParameters loader_{device_};
};

// The fixture holds entries of both kinds, among them two random-access ones that have to be
// discarded. The load still counts as good, with one warning box for each of those two.
TEST_F(DeviceParametersTest, FirstLoadFillsModelAndTableWithTheFileNames) {
  ASSERT_EQ(load(fixture()), "");
  const auto entries = device_.m_Parameters.getConfiguration();
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[0].name, "Phy_W_mm");  // a first load renames nothing
  EXPECT_EQ(entries[3].name, "Reserved");
  EXPECT_EQ(entries[4].name, "Reserved");
  EXPECT_EQ(device_.m_Parameters.get("Phy_W_mm"), 0x960);
  EXPECT_EQ(device_.m_Parameters.get("OFFSET"), 0xFFF0);
  EXPECT_EQ(device_.m_Parameters.get("GAIN"), 0x12345);
  EXPECT_EQ(entries[0].description, "Phy_W_mm description");
  EXPECT_EQ(entries[0].highLimit, 0xFFFF);
  // A first load keeps the file's name "Reserved", so the model's own name XMLS_ID1 is not found
  // and get throws. ADD_FAILURE is needed because a get that returned normally would otherwise
  // pass unnoticed.
  try {
    device_.m_Parameters.get("XMLS_ID1");
    ADD_FAILURE() << "XMLS_ID1 found";
  } catch (const parameters::ParameterError& e) {
    EXPECT_EQ(e.code(), 1);
  }
  // The hash is kept in upper case, whatever case the file uses; HeaderRules shows "h1" becoming
  // "H1".
  EXPECT_EQ(loader_.storedHash(), "ABC1");
  EXPECT_EQ(loader_.snapshot().getConfiguration(), entries);
  EXPECT_EQ(loader_.recordedParameters()[2].displayName, "Right edge");
  EXPECT_EQ(loader_.recordedParameters()[5].shownValue, "True");
  EXPECT_EQ(loader_.recordedParameters()[6].shownValue, "65520");

  // Interfaces never enters the table; the odd hex and the short text are discarded.
  ASSERT_EQ(table_.size(), 4u);
  EXPECT_EQ(table_[0].Name(), "Hardware ID");
  EXPECT_EQ(table_[0].Address(), 0x100u);
  EXPECT_EQ(table_[0].NbBytes(), 4);
  EXPECT_EQ(table_[0].Value(), "0x00A1B2C3");
  // A freshly loaded entry starts as not up to date.
  EXPECT_FALSE(table_[0].UpToDate());
  EXPECT_EQ(table_[2].Name(), "Enable");
  EXPECT_EQ(table_[3].Address(), 0x20000004u);
  // The table keeps the file's text 0xFFFE, while the record shows it as a signed 16-bit number:
  // 65534 - 65536 = -2.
  EXPECT_EQ(loader_.recordedRandomAccess()[3].shownValue, "-2");
  const auto boxes = ui_.messages();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Parameter 'Odd Hex' is an Hex. Its 'NbBytes' must be even, not odd.");
  EXPECT_EQ(boxes[1].text, "Parameter 'Short Text' is a String. Its 'NbBytes' must be at least 8");
  EXPECT_EQ(boxes[1].caption, "Lumivane Warning: Parameter discarded");
}

TEST_F(DeviceParametersTest, EncipheredFileDecipheresUnderTheConfigurationKey) {
  platform::Keys keys = platform::Keys::fromFile(kTestKeys);
  // The fixture's keys have to be installed first, because decipherConfigurationFile takes no key
  // argument.
  platform::ScopedKeys scoped(keys);
  const auto plain = decipherConfigurationFile(kConfig / "Config-enciphered");
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(std::string(plain.value().begin(), plain.value().end()), fixture());
  // Plain XML and a missing file both come back as a failed result, not as an exception.
  EXPECT_FALSE(decipherConfigurationFile(kConfig / "config.xml"));
  EXPECT_FALSE(decipherConfigurationFile(kConfig / "missing"));
  // A file that does not decipher (plain XML here) is named with the reason.
  const auto notEnciphered = decipherConfigurationFile(kConfig / "config.xml");
  EXPECT_NE(notEnciphered.error().find((kConfig / "config.xml").string()), std::string::npos)
      << notEnciphered.error();
}

TEST_F(DeviceParametersTest, ReloadChecksValuesAndUpdatesOnlyTheTable) {
  ASSERT_EQ(load(fixture()), "");
  // Drops the warnings of the first load, so the check below sees only what the reload shows.
  ui_.clear();
  const auto model = device_.m_Parameters.getConfiguration();
  ASSERT_EQ(load(fixture()), "");
  EXPECT_TRUE(ui_.shown().empty());
  // Marks the rows as up to date, so that afterwards a cleared mark points to the row the reload
  // really changed.
  for (auto& p : table_) p.set_UpToDate(true);

  std::string changed = replaced(fixture(), "<Data>0x0960</Data>", "<Data>0x0961</Data>");
  changed = replaced(changed, "<Data>0xFFFE</Data>", "<Data>0x0003</Data>");
  // The serial number keeps its value and gains just a DisplayName, which must not make the
  // element unknown or discard it.
  changed = replaced(changed, "<Data>4711</Data>", "<Data>4711</Data><DisplayName>SN</DisplayName>");
  ASSERT_EQ(load(changed), "");
  EXPECT_EQ(device_.m_Parameters.getConfiguration(), model);  // a reload changes no legacy value
  // The snapshot takes the new 0x961 while the model still holds 0x960, so the two differ after a
  // reload.
  EXPECT_EQ(loader_.snapshot().get("Phy_W_mm"), 0x961);
  EXPECT_EQ(table_[3].Value(), "0x0003");  // the file's text, not the shown "3"
  EXPECT_FALSE(table_[3].UpToDate());
  EXPECT_TRUE(table_[0].UpToDate());
  EXPECT_EQ(table_.size(), 4u);

  // A value the snapshot refuses fails the reload.
  EXPECT_NE(load(replaced(fixture(), "<Data>0x12345</Data>", "<Data>0x80000000</Data>")), "");
}

TEST_F(DeviceParametersTest, ReloadOfTheFileThatLoadedChecksEachElementAgainstItsOwnRecord) {
  // The file's two "Reserved" entries (the XMLS ids) are two parameters, as are any
  // two of one name: reloading the file that loaded checks each against its own
  // record and changes nothing.
  // An element of the newer generation (15 children), which a first load passes over
  // unless it stands first; this one's UIType is no number.
  const auto newGeneration = [](std::string_view name) {
    // Three added children bring the twelve to fifteen, which marks the newer form. The UIType
    // becomes "Sub" so that an attempt to read it as a number would fail the load and show that
    // the element was not passed over.
    return replaced(replaced(legacyParam("Identity", name, 4, "OFFSET"), "<UIType>4", "<UIType>Sub"),
                    "</Protect>", "</Protect><DisplayName>d</DisplayName><AsHexa>0</AsHexa><UID>1</UID>");
  };
  const std::string files[] = {
      document(legacyParam("Identity", "Reserved", 1, "0x1234") +
               legacyParam("Identity", "Reserved", 1, "0x5678")),
      document(legacyParam("Identity", "Reserved", 1, "0x1234") + newGeneration("Reserved")),
      // Nor does a reload check a passed-over element against another's record.
      document(legacyParam("Identity", "GAIN", 1, "0x0001") + newGeneration("GAIN")),
      document(legacyParam("Panel", "Phy_X0", 1, "0x0000") + legacyParam("Panel", "Phy_X0", 1, "0x0FFF")),
      // A reload gives "Reserved" and "Phy_W_mm" the model's names; an element of the
      // file that already bears that name keeps its own record, and so does the
      // renamed one.
      document(legacyParam("Identity", "Reserved", 1, "0x0000") + legacyParam("Identity", "XMLS_ID1", 1, "0xFFF0")),
      document(legacyParam("Identity", "Reserved", 1, "0x0002") + legacyParam("Identity", "Reserved", 1, "0x0003") +
               legacyParam("Identity", "XMLS_ID2", 1, "0x0001")),
      document(legacyParam("Panel", "Phy_W_mm", 2, "0x0960") + legacyParam("Panel", "Phy_W_mm(x10)", 2, "0x0001")),
  };
  for (const std::string& file : files) {
    // Without this the file would be checked as a reload of the previous one instead of loading
    // first.
    loader_.destroyConfig();
    ASSERT_EQ(load(file), "") << file;
    const auto snapshot = loader_.snapshot().getConfiguration();
    // The second round starts from the snapshot the first reload left, so a record shifted by one
    // reload shows up here.
    for (int reload = 0; reload < 2; ++reload) {
      EXPECT_EQ(load(file), "") << file;
      EXPECT_EQ(loader_.snapshot().getConfiguration(), snapshot) << file;
    }
  }
}

// Three elements get names that the first load did not know, but only two boxes open:
// NEW_PROTECTED is discarded without one. Unknown names do not fail the reload.
TEST_F(DeviceParametersTest, ReloadReportsUnknownParametersUnlessProtected) {
  ASSERT_EQ(load(fixture()), "");
  ui_.clear();
  std::string xml = replaced(fixture(), "<Name>OFFSET</Name>", "<Name>NEW_ONE</Name>");
  xml = replaced(xml, "<Name>GAIN</Name>", "<Name>NEW_PROTECTED</Name>");
  xml = replaced(xml, "<Name>Trim</Name>", "<Name>New Register</Name>");
  ASSERT_EQ(load(xml), "");
  const auto boxes = ui_.messages();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Parameter 'NEW_ONE' does not exist. Parameter is discarded.");
  EXPECT_EQ(boxes[1].text, "Parameter 'New Register' does not exist. Parameter is discarded.");
  EXPECT_EQ(boxes[1].caption, "Lumivane Warning: Parameter discarded");
}

TEST_F(DeviceParametersTest, ReloadAsksAboutTheRenamedEdgesOnceThenTakesOnlyThem) {
  const std::string first = document(legacyParam("P", "Phy_X1", 2, "0x0001") +
                                     legacyParam("P", "Phy_Xn", 2, "0x0002") +
                                     legacyParam("P", "GAIN", 2, "0x0003"));
  ASSERT_EQ(load(first), "");
  // The answer must be waiting before the load, since the question is asked inside LoadXML.
  ui_.queueAnswer(true);
  // The old file calls the edges Phy_X0 and Phy_X1 where the loaded one has Phy_X1 and Phy_Xn.
  // After the OK the 5 of Phy_X0 goes to Phy_X1 and the 6 of Phy_X1 to Phy_Xn. The repeated Phy_X0
  // at the end must not bring up the question again.
  const std::string old = document(legacyParam("P", "Phy_X0", 2, "0x0005") +
                                   legacyParam("P", "Phy_X1", 2, "0x0006") +
                                   legacyParam("P", "GAIN", 2, "0x0009") +
                                   legacyParam("P", "Phy_X0", 2, "0x0005"));
  ASSERT_EQ(load(old), "");
  ASSERT_EQ(ui_.questions().size(), 1u);
  EXPECT_EQ(ui_.questions()[0].caption, "Lumivane Warning: Parameters name changed");
  // rfind with start position 0 can match only at the beginning, so this checks the first line and
  // leaves the rest of the text open.
  EXPECT_EQ(ui_.questions()[0].text.rfind("Parameter 'Phy_X0' does no longer exist.\n", 0), 0u);
  EXPECT_EQ(loader_.snapshot().get("Phy_X1"), 5);
  EXPECT_EQ(loader_.snapshot().get("Phy_Xn"), 6);
  EXPECT_EQ(loader_.snapshot().get("GAIN"), 3);  // passed over after the OK
}

TEST_F(DeviceParametersTest, ReloadOnTypeRStopsAtTheFirstElement) {
  ASSERT_EQ(load(fixture()), "");
  // The type changes after the first load, so only the reload runs as type R. It returns without
  // an error but never reaches the changed Trim value, and the row keeps its old text and its
  // mark.
  device_.set_ControllerType("R");
  for (auto& p : table_) p.set_UpToDate(true);
  ASSERT_EQ(load(replaced(fixture(), "<Data>0xFFFE</Data>", "<Data>0x0003</Data>")), "");
  EXPECT_EQ(table_[3].Value(), "0xFFFE");
  EXPECT_TRUE(table_[3].UpToDate());
}

TEST_F(DeviceParametersTest, HeaderRules) {
  EXPECT_EQ(load(document(legacyParam("P", "A", 1, "0x0001"), "<MoreInfo>m</MoreInfo>")),
            "FirmwareName not defined");
  EXPECT_TRUE(device_.m_Parameters.isEmpty());
  // Elements left open are reported in the loader's own words and not in those of the XML parser.
  EXPECT_EQ(load("<Configuration><Header>"), "Corrupted file");

  // GUIVersion before Hash ends the scan, so no Hash is stored (and no Protect needed).
  ASSERT_EQ(load(document(legacyParam("P", "A", 1, "0x0001"),
                          "<FirmwareName>f</FirmwareName><GUIVersion>1</GUIVersion><Hash>h</Hash>")),
            "");
  EXPECT_EQ(loader_.storedHash(), "");
  // The next document has to be a first load, not a reload of the one before.
  loader_.destroyConfig();
  // MoreInfo between the two does not stop the header scan, unlike GUIVersion above, so the hash
  // behind it is found.
  ASSERT_EQ(load(document(legacyParam("P", "A", 1, "0x0001"),
                          "<FirmwareName>f</FirmwareName><MoreInfo/><Hash>h1</Hash>")),
            "");
  EXPECT_EQ(loader_.storedHash(), "H1");
}

// UIType 2 refuses the five digits of 0x12345 that UIType 1 accepts. UIType 3 takes 0x0001 but not
// the shorter 0x01, another number or the word true. Protect may be missing only while the header
// has no Hash. A Parameters section that is present but empty fails, whereas a document without
// one loads.
TEST_F(DeviceParametersTest, ElementChecksOnAFirstLoad) {
  const std::string noProtect =
      replaced(legacyParam("P", "A", 1, "0x0001"), "<Protect>false</Protect>", "");
  const struct {
    const char* what;
    std::string xml;
    bool loads;
  } cases[] = {
      {"ui 2, five hex digits", document(legacyParam("P", "A", 2, "0x12345")), false},
      {"ui 1, five hex digits", document(legacyParam("P", "A", 1, "0x12345")), true},
      {"ui 5, 16 bits", document(legacyParam("P", "A", 5, "0xFFFF")), true},
      {"ui 3 true", document(legacyParam("P", "A", 3, "true")), false},
      {"ui 3 0x01", document(legacyParam("P", "A", 3, "0x01")), false},
      {"ui 3 0x00FF", document(legacyParam("P", "A", 3, "0x00FF")), false},
      {"ui 3 0x0001", document(legacyParam("P", "A", 3, "0x0001")), true},
      {"not hex", document(legacyParam("P", "A", 1, "0xZZ")), false},
      {"ui not decimal", document(replaced(legacyParam("P", "A", 1, "0x1"), "<UIType>1", "<UIType>x1")), false},
      {"no protect without hash", document(noProtect), true},
      {"no protect with hash",
       document(noProtect, "<FirmwareName>f</FirmwareName><Hash>h</Hash>"), false},
      {"empty section", document(""), false},
      {"no section", "<Configuration><Header><FirmwareName>f</FirmwareName></Header></Configuration>", true},
  };
  for (const auto& c : cases) {
    loader_.destroyConfig();
    EXPECT_EQ(load(c.xml).empty(), c.loads) << c.what;
    if (!c.loads) {
      // A failed first load must leave nothing half filled behind, in the model or in the table.
      EXPECT_TRUE(device_.m_Parameters.isEmpty()) << c.what;
      EXPECT_TRUE(table_.empty()) << c.what;
    }
  }
}

TEST_F(DeviceParametersTest, ConversionNeededAndMissingGroups) {
  // Three empty children are enough to bring the element to fifteen, so the form is told by the
  // number of children and not by their content.
  const std::string fifteen = replaced(legacyParam("P", "A", 1, "0x1"), "</Protect>",
                                       "</Protect><DisplayName/><AsHexa/><UID/>");
  // As the first element the newer form stops the load and asks for a conversion. Further down,
  // the same element is simply passed over.
  EXPECT_EQ(load(document(fifteen)),
            "This file comes from FW lower than 2.5.x and needs to be converted first.");
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].caption, "File conversion needed");
  ui_.clear();

  const std::string noGroup = replaced(legacyParam("P", "B", 1, "0x1"), "<Group>P</Group>", "");
  // Each element without a Group brings its own warning box and is left out. With the
  // fifteen-child one passed over as well, A and C remain, which gives the size of 2 checked
  // below.
  ASSERT_EQ(load(document(legacyParam("P", "A", 1, "0x1") + noGroup + noGroup +
                          fifteen + legacyParam("P", "C", 1, "0x1"))),
            "");
  EXPECT_EQ(ui_.messages().size(), 2u);
  EXPECT_EQ(ui_.messages()[0].caption, "Warning: Corrupted file");
  EXPECT_EQ(device_.m_Parameters.get_Size(), 2);  // the later 15-child element passed over
}

TEST_F(DeviceParametersTest, AnEleventhGroupFailsAndLeavesTheModelEmpty) {
  // Ten groups, G0 to G9, are the most that load. An element of "g3" joins G3 and opens no new
  // group, while "G10" would be the eleventh.
  std::string ten;
  // Silences -Wrestrict for the string building in this one loop; the closing macro has to stay
  // right after it.
  LV_GCC12_FALSE_POSITIVE_BEGIN("-Wrestrict")
  for (int g = 0; g < 10; ++g) ten += legacyParam("G" + std::to_string(g), "P" + std::to_string(g), 1, "0x1");
  LV_GCC12_FALSE_POSITIVE_END
  ASSERT_EQ(load(document(ten + legacyParam("g3", "again", 1, "0x1"))), "");  // case-blind
  loader_.destroyConfig();
  EXPECT_NE(load(document(ten + legacyParam("G10", "P10", 1, "0x1"))), "");
  EXPECT_TRUE(device_.m_Parameters.isEmpty());
  // The loader's records must be empty as well, or the next load would be taken for a reload.
  EXPECT_TRUE(loader_.recordedParameters().empty());
  // The next connection loads afresh.
  ASSERT_EQ(load(fixture()), "");
  EXPECT_EQ(device_.m_Parameters.get_Size(), 8);
}

TEST_F(DeviceParametersTest, ProtocolTwoLoadsNothing) {
  // Under protocol 2 the load reports success and shows no box, yet model and table stay empty. An
  // empty error text therefore does not prove that parameters arrived.
  device_.set_ProtocolVersion(2);
  ASSERT_EQ(load(fixture()), "");
  EXPECT_TRUE(device_.m_Parameters.isEmpty());
  EXPECT_TRUE(device_.m_HeadedParameters.empty());
  EXPECT_TRUE(table_.empty());
  EXPECT_TRUE(ui_.shown().empty());
  // The header is checked before the protocol.
  EXPECT_EQ(load(document("", "<MoreInfo/>")), "FirmwareName not defined");
}

TEST_F(DeviceParametersTest, DemoConfigurationOfTheSimulatedControllerLoads) {
  const fs::path source = fs::path(LV_SOURCE_DIR) / "data";
  platform::Keys demo = platform::Keys::fromFile(source / "keys.ini");
  platform::ScopedKeys scoped(demo);
  // Type S firmware 0x13302178: upper part plus revision in decimal.
  const auto plain = decipherConfigurationFile(source / "conf" / "Config-321921400");
  ASSERT_TRUE(plain) << plain.error();
  // The enciphered file and its readable source have to match byte for byte, so a change to the
  // source needs the file enciphered anew.
  EXPECT_EQ(std::string(plain.value().begin(), plain.value().end()),
            readText(source / "conf-src" / "Config-321921400.xml"));
  // Calls the loader directly and not through load, so an error here fails the test as an
  // exception.
  loader_.LoadXML(plain.value());
  EXPECT_TRUE(ui_.shown().empty());
  parameters::Parameters defaults;
  defaults.create_default_config();
  // The demo file must hold exactly the built-in default configuration, so a changed default needs
  // a changed demo file.
  EXPECT_EQ(device_.m_Parameters.getConfiguration(), defaults.getConfiguration());
  ASSERT_EQ(table_.size(), 2u);
  EXPECT_EQ(table_[0].Name(), "Hardware ID");
  EXPECT_EQ(table_[1].Name(), "Serial Number");
}

// A random-access element as the loader reads it, children by position.
std::string randomAccessParam(std::string_view group, std::string_view name, int ui,
                              std::string_view data, int nbBytes) {
  // Nine children, without the Chip and the two limits of a legacy element. NbBytes is a parameter
  // here because sizes that do not suit the UIType lead to a discard.
  return "<Parameter><Group>" + std::string(group) + "</Group><SubGroup>s</SubGroup><Name>" +
         std::string(name) + "</Name><Description>d</Description><UIType>" + std::to_string(ui) +
         "</UIType><Address>0x00000100</Address><Data>" + std::string(data) + "</Data><NbBytes>" +
         std::to_string(nbBytes) + "</NbBytes><Protect>false</Protect></Parameter>";
}

std::string withRandomAccess(std::string_view randomAccess) {
  // One legacy element is always included, since an empty Parameters section would fail the load
  // before the random-access part could be judged.
  return "<Configuration><Header><FirmwareName>f</FirmwareName></Header><Parameters>" +
         legacyParam("P", "GAIN", 1, "0x0001") + "</Parameters><RandomAccessParameters>" +
         std::string(randomAccess) + "</RandomAccessParameters></Configuration>";
}

// The name of a random-access element is the key every reader finds the
// controller's parameter by, so two elements of one name leave the parameter
// to write undecided: the file is refused, naming the parameter, before anything
// is taken or shown. Elements that every reader passes over name nothing.
struct RepeatedNameCase {
  const char* name;
  std::string randomAccess;
  std::string refusal;  // empty: the file loads
};
// Prints the row's name in failure reports instead of its bytes.
std::ostream& operator<<(std::ostream& out, const RepeatedNameCase& c) { return out << c.name; }

class RepeatedRandomAccessName : public DeviceParametersTest,
                                 public ::testing::WithParamInterface<RepeatedNameCase> {};

// A row with a refusal is tried on an empty loader and again over a good configuration, because a
// first load and a reload must both refuse it. A row without one is loaded twice and has to give
// the same table both times.
TEST_P(RepeatedRandomAccessName, RefusesTheFileOrLoadsTheSameTwice) {
  const RepeatedNameCase& c = GetParam();
  const std::string xml = withRandomAccess(c.randomAccess);
  EXPECT_EQ(load(xml), c.refusal);
  if (!c.refusal.empty()) {
    EXPECT_TRUE(device_.m_Parameters.isEmpty());
    EXPECT_TRUE(table_.empty());
    EXPECT_TRUE(ui_.shown().empty());
    // Over a configuration that loaded, the refusal leaves that one as it was.
    const std::string good = withRandomAccess(randomAccessParam("Identification", "Kept", 2, "7", 4));
    // The good document holds a single entry, so a value taken from the refused file would show in
    // the size, the name or the value.
    ASSERT_EQ(load(good), "");
    EXPECT_EQ(load(xml), c.refusal);
    ASSERT_EQ(table_.size(), 1u);
    EXPECT_EQ(table_[0].Name(), "Kept");
    EXPECT_EQ(table_[0].Value(), "7");
    return;
  }
  // Writes the rows out as text, so the state of the first load is kept apart from the live table
  // that the reload may change.
  const auto table = [this] {
    std::vector<std::string> rows;
    for (const auto& p : table_) rows.push_back(p.Name() + "=" + p.Value() + "/" + std::to_string(p.NbBytes()));
    return rows;
  };
  const auto first = table();
  ASSERT_EQ(load(xml), "");
  EXPECT_EQ(table(), first);
}

const std::string kTwice = "RandomAccessParameters names parameter ";

// Names are compared without the blanks around them and without their group, so " Trim\n" under
// Registers repeats "Trim" under Identification. Case does count: Trim and TRIM are two
// parameters. A name also counts as repeated when one of the two elements would be discarded
// later. In the last row two of the three USB Mode entries lie in groups that are passed over,
// which leaves one.
INSTANTIATE_TEST_SUITE_P(
    DeviceParametersTest, RepeatedRandomAccessName,
    ::testing::Values(
        RepeatedNameCase{"TwoOfOneNameWithOtherValues",
                         randomAccessParam("Identification", "Serial Number", 2, "4711", 4) +
                             randomAccessParam("Identification", "Serial Number", 2, "4712", 4),
                         kTwice + "'Serial Number' twice"},
        RepeatedNameCase{"TheSameElementTwice",
                         randomAccessParam("Registers", "Trim", 5, "0xFFFE", 4) +
                             randomAccessParam("Registers", "Trim", 5, "0xFFFE", 4),
                         kTwice + "'Trim' twice"},
        // The second one alone would be discarded by its odd size.
        RepeatedNameCase{"OneOfThemDiscarded",
                         randomAccessParam("Identification", "Odd Hex", 2, "4711", 4) +
                             randomAccessParam("Identification", "Odd Hex", 1, "0x010203", 3),
                         kTwice + "'Odd Hex' twice"},
        RepeatedNameCase{"InTwoGroupsWithBlanksAround",
                         randomAccessParam("Identification", "Trim", 2, "1", 4) +
                             randomAccessParam("Registers", " Trim\n", 2, "2", 4),
                         kTwice + "'Trim' twice"},
        RepeatedNameCase{"NamesThatDifferInCase",
                         randomAccessParam("Registers", "Trim", 2, "1", 4) +
                             randomAccessParam("Registers", "TRIM", 2, "2", 4),
                         ""},
        RepeatedNameCase{"TwiceInAGroupEveryReaderPassesOver",
                         randomAccessParam("Interfaces", "USB Mode", 1, "0x01", 1) +
                             randomAccessParam("tcop", "USB Mode", 1, "0x02", 1) +
                             randomAccessParam("Identification", "USB Mode", 2, "3", 4),
                         ""}),
    [](const ::testing::TestParamInfo<RepeatedNameCase>& info) { return std::string(info.param.name); });

// The input the configuration fuzzer found (its first byte is the fuzzer's mode,
// 0: a plain document for a type S controller).
TEST_F(DeviceParametersTest, TheFuzzerFindingOfARepeatedNameIsRefused) {
  const std::string stored = readText(fs::path(LV_SOURCE_DIR) / "tests/fuzz/corpus/controller_configuration" /
                                      "repeated_random_access_name");
  ASSERT_FALSE(stored.empty());
  // The first byte must be the expected mode before it is cut off; the rest is then the document
  // itself.
  ASSERT_EQ(stored[0], '\0');
  EXPECT_EQ(load(stored.substr(1)), kTwice + "'Odd Hex' twice");
  EXPECT_TRUE(table_.empty());
}

// Besides the device's data, the loader's snapshot and both record lists must go, since a later
// load is checked against them.
TEST_F(DeviceParametersTest, DestroyConfigEmptiesEverything) {
  ASSERT_EQ(load(fixture()), "");
  loader_.destroyConfig();
  EXPECT_TRUE(device_.m_Parameters.isEmpty());
  EXPECT_TRUE(table_.empty());
  EXPECT_TRUE(loader_.snapshot().isEmpty());
  EXPECT_TRUE(loader_.recordedParameters().empty());
  EXPECT_TRUE(loader_.recordedRandomAccess().empty());
}

}  // namespace
}  // namespace LumivaneGUI
