/*
 * Pins the rules behind an editable detail row, where the Min and Max texts decide what kind of
 * value the row holds. That kind determines how a typed text is turned into the stored value when
 * the edit ends. Further tests cover what is refused while typing, which file dialog a marker
 * opens and how a chosen file is written into the row. A stored file name must lead back to the
 * same file through the engine's own path functions, and that test changes the program folder for
 * the whole process while it runs.
 */
#include "ui/core/detail_row_rules.h"

#include <gtest/gtest.h>

#include "engine_core/text_functions.h"
#include "engine/items/parameter_file_rules.h"
#include "platform/paths.h"

namespace {

using namespace LumivaneGUI;

// Min and Max are inputs that select the kind of row, not just limits.
struct EditCase {
  const char* min;
  const char* max;
  const char* typed;
  const char* becomes;
};

// Ending an edit does not report bad input but replaces it. In a hexadecimal row "123456789" keeps
// its last eight digits, and "zz" gives FFFFFFFF rather than zero. In an integer row "-5" is not
// digits only, so it counts as 0 and is then raised to the Min of 1; a number too long for an
// integer type still ends at Max.
TEST(DetailRowRules, AnEndedEditBecomesTheRowsValue) {
  const EditCase cases[] = {
      // Switch rows.
      {"False", "True", "t", "True"},
      {"False", "True", "TrUe", "True"},
      {"False", "True", "1", "True"},
      {"False", "True", "yes", "False"},
      {"False", "True", "F", "False"},
      {"False", "True", "0", "False"},
      {"False", "True", "2", "False"},
      // Hexadecimal rows: eight upper-case digits within Min..Max.
      {"00000000", "FFFFFFFF", "zz", "FFFFFFFF"},
      {"00000000", "FFFFFFFF", "1a", "0000001A"},
      {"00000000", "FFFFFFFF", "0x1a", "0000001A"},
      {"00000000", "FFFFFFFF", "123456789", "23456789"},
      // Real rows: two decimals within Min..Max; anything that is no number is 0.
      {"-100.00", "100.00", "abc", "0.00"},
      {"-100.00", "100.00", "-150", "-100.00"},
      {"-100.00", "100.00", "150", "100.00"},
      {"-100.00", "100.00", "-5.5", "-5.50"},
      {"-100.00", "100.00", "1.2.3", "0.00"},
      {"-100.00", "100.00", "-", "0.00"},
      {"-100.00", "100.00", "+5", "0.00"},
      {"0.00", "10.00", "1.5", "1.50"},
      {"0.00", "10.00", "11", "10.00"},
      // Integer rows: digits only, else 0; then Min..Max.
      {"1", "32", "-5", "1"},
      {"1", "32", "abc", "1"},
      {"1", "32", "1.5", "1"},
      {"1", "32", "40", "32"},
      {"1", "32", "07", "7"},
      {"1", "32", "99999999999999999999999", "32"},
      {"0", "24", "30", "24"},
      {"1", "300", "200", "200"},
      {"0", "80000", "65536", "65536"},
      // File and text rows keep what was typed.
      {"bin", "-", "fw\\a.bin", "fw\\a.bin"},
      {"-", "-", "Title 1", "Title 1"},
      {"xml", "xmls", "x.xmls", "x.xmls"},
  };
  for (const auto& c : cases) {
    const auto end = endEdit(c.typed, c.min, c.max);
    EXPECT_EQ(end.value, c.becomes) << c.min << ".." << c.max << " typed " << c.typed;
    // The update is enabled even where the typed text was replaced.
    EXPECT_TRUE(end.enablesUpdate) << c.min << ".." << c.max << " typed " << c.typed;
  }
}

// The limits "0" and "1" make an integer row; a switch needs the words False and True. Eight
// digits make a hexadecimal row even when they are plain zeros.
TEST(DetailRowRules, RowKindsAreToldByMinAndMax) {
  EXPECT_EQ(rowKindOf("False", "True"), RowKind::Switch);
  EXPECT_EQ(rowKindOf("00000000", "FFFFFFFF"), RowKind::Hexadecimal);
  EXPECT_EQ(rowKindOf("0.00", "10.00"), RowKind::Real);
  EXPECT_EQ(rowKindOf("1", "300"), RowKind::Integer);
  EXPECT_EQ(rowKindOf("0", "1"), RowKind::Integer);
  for (const char* marker : {"xml", "bin", "txt", "exe", "obx", "-"}) {
    // The marker is compared as a std::string because == on two C strings would compare addresses
    // and not text.
    EXPECT_EQ(rowKindOf(marker, marker == std::string("xml") ? "xmls" : "-"), RowKind::FileOrText)
        << marker;
  }
}

// The second argument decides whether a semicolon is refused. An empty text is refused with either
// setting.
TEST(DetailRowRules, EmptyValuesAndSeparatorsInAFieldAreRefusedWhileTyping) {
  EXPECT_EQ(refusedEdit("", false), std::optional<std::string_view>(kValueMustNotBeEmpty));
  EXPECT_EQ(refusedEdit("", true), std::optional<std::string_view>(kValueMustNotBeEmpty));
  EXPECT_EQ(refusedEdit("a;b.bin", true), std::optional<std::string_view>(kValueMustNotHoldSeparator));
  EXPECT_FALSE(refusedEdit("a;b.bin", false).has_value());
  EXPECT_FALSE(refusedEdit("a.bin", true).has_value());
}

TEST(DetailRowRules, EachFileMarkerHasItsDialog) {
  const struct {
    const char* min;
    const char* title;
    const char* filter;
  } cases[] = {
      {"xml", "Load Configuration file", "XMLS files (*.xmls)|*.xmls|XML files (*.xml)|*.xml"},
      {"bin", "Load Firmware file", "BIN files (*.bin)|*.bin"},
      {"txt", "Load PanelShift input file", "TXT files (*.txt)|*.txt"},
      {"exe", "Load Execute file", "EXE files (*.exe)|*.exe"},
      {"obx", "Load Obx file", "OBX files (*.obx)|*.obx"},
  };
  for (const auto& c : cases) {
    const auto dialog = fileDialogOf(c.min);
    ASSERT_TRUE(dialog.has_value()) << c.min;
    EXPECT_EQ(dialog->title, c.title);
    EXPECT_EQ(dialog->filter, c.filter);
  }
  // Markers are matched with their case, so "XML" opens no dialog although "xml" does.
  for (const char* other : {"-", "0", "False", "XML", ""}) EXPECT_FALSE(fileDialogOf(other)) << other;
}

// Three stored forms come out of this: a bare name for a file directly in the folder, a leading
// backslash and backslash separators for one in a subfolder, and the unchanged path for one
// outside. Dots are resolved first, so /station/fw/../a.bin counts as lying directly in the
// folder.
TEST(DetailRowRules, AChosenFileIsStoredRelativeOnlyWhenItLiesInsideTheProgramFolder) {
  const struct {
    const char* chosen;
    const char* folder;
    const char* stored;
  } cases[] = {
      {"/station/a.bin", "/station", "a.bin"},
      {"/station/a.bin", "/station/", "a.bin"},
      {"/station/fw/a.bin", "/station", "\\fw\\a.bin"},
      {"/station/fw/old/a.bin", "/station", "\\fw\\old\\a.bin"},
      {"/station/fw/../a.bin", "/station", "a.bin"},
      // Sharing the folder's text is not lying inside it.
      {"/station2/a.bin", "/station", "/station2/a.bin"},
      {"/stationfw/a.bin", "/station", "/stationfw/a.bin"},
      {"/other/a.bin", "/station", "/other/a.bin"},
      {"/a.bin", "/station", "/a.bin"},
      // Linux names are case-sensitive: /Station is another folder.
      {"/Station/a.bin", "/station", "/Station/a.bin"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(storedFileName(c.chosen, c.folder), c.stored) << c.chosen << " in " << c.folder;
  }
}

TEST(DetailRowRules, AChosenFileIsReadBackFromWhereItLies) {
  // A colon is a legal character in a Linux name; the stored form is read back
  // below the program folder whatever the folders are called.
  platform::setProgramFolderForTesting("/station");
  // Names such as C:fw.bin look like a Windows drive path once the folder is cut off, so they are
  // the ones a reader could mistake for absolute.
  for (const char* chosen :
       {"/station/fw:v2.bin", "/station/sub/fw:v2.bin", "/station/a:b/c/fw.bin",
        "/station/C:/fw.bin", "/station/C:fw.bin", "/other/x:y/fw.bin"}) {
    const std::string stored = storedFileName(chosen, "/station");
    // Two readers resolve stored names, and both must arrive at the file that was chosen.
    EXPECT_EQ(testprogram::ResolveItemPath(stored), chosen) << stored;
    EXPECT_EQ(testprogram::testitem::ParameterFilePath(stored), chosen) << stored;
  }
  // The folder is process-wide and would leak into later tests. The checks above are EXPECT and
  // not ASSERT, so a mismatch still reaches this line.
  platform::setProgramFolderForTesting(std::nullopt);
}

TEST(DetailRowRules, TwoDecimalsInTheCLocale) {
  EXPECT_EQ(twoDecimals(2.5), "2.50");
  EXPECT_EQ(twoDecimals(-100), "-100.00");
  // Ordinary formatting would print "-0.00" for negative zero; the sign must not show.
  EXPECT_EQ(twoDecimals(-0.0), "0.00");
  EXPECT_EQ(twoDecimals(0.004), "0.00");
}

}  // namespace
