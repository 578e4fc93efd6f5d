// The program editor's windows offscreen, with scripted dialogs, on the virtual clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine_core/test_item.h"
#include "engine/program/test_program.h"
#include "support/editor_station.h"
#include "support/file_text.h"
#include "tests/ui/dialog_test_application.h"
#include "tests/ui/editor_grid_rows.h"
#include "ui/core/item_catalogue.h"
#include "ui/widgets/item_list_window.h"
#include "ui/widgets/program_editor_window.h"

namespace LumivaneGUI {
namespace {

namespace fs = std::filesystem;
using Dialog = ScriptedEditorDialogs::Dialog;

using testsupport::kStationPassword;
// Turns password text into the bytes that set_DefinedPSW is given in the save test.
const auto bytes8 = testsupport::passwordBytes;

// The tests address these items by row: 0 is NoiseTest, 1 is OpenShort and 2 is DrawBar. They also
// rely on single values, such as the low limit 10 and the leading 8 in the StrValue of OpenShort,
// so a change of order or values here has to be carried into the expectations.
const char* kWorkingXml =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TestProgram name=\"Working\">\r\n"
    "  <TestItem>\r\n    <TestType>NoiseTest</TestType>\r\n    <TestName>ADC Level - Min</TestName>\r\n"
    "    <EnableConsole>True</EnableConsole>\r\n    <EnableLog>True</EnableLog>\r\n"
    "    <SubType>0</SubType>\r\n    <LowLimit>100</LowLimit>\r\n    <HighLimit>0</HighLimit>\r\n"
    "    <StrValue>0;0;0</StrValue>\r\n  </TestItem>\r\n"
    "  <TestItem>\r\n    <TestType>OpenShort</TestType>\r\n    <TestName>Open Short - Avg</TestName>\r\n"
    "    <EnableConsole>True</EnableConsole>\r\n    <EnableLog>True</EnableLog>\r\n"
    "    <SubType>0</SubType>\r\n    <LowLimit>10</LowLimit>\r\n    <HighLimit>900</HighLimit>\r\n"
    "    <StrValue>8;0;0;0;0</StrValue>\r\n  </TestItem>\r\n"
    "  <TestItem>\r\n    <TestType>DrawBar</TestType>\r\n    <TestName>Draw Test</TestName>\r\n"
    "    <EnableConsole>True</EnableConsole>\r\n    <EnableLog>True</EnableLog>\r\n"
    "    <SubType>0</SubType>\r\n    <LowLimit>5</LowLimit>\r\n    <HighLimit>200</HighLimit>\r\n"
    "    <StrValue>0;0</StrValue>\r\n  </TestItem>\r\n</TestProgram>\r\n";

// Writes a program out as text, so that two programs can be compared whole, including fields no
// test names.
std::string programXml(const testprogram::TestProgram& program) {
  std::ostringstream out;
  program.saveProgram(out);
  return out.str();
}

class EditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    lv_test::dialogTestApplication();
    // Checked before the window is made, since Preset points the window at the file the station
    // wrote.
    ASSERT_TRUE(station.written);
    window = makeWindow();
  }
  void TearDown() override {
    // The window goes first because it was given the station's device and a pointer to its
    // dialogs, and the events still queued are then run before the next test starts.
    window.reset();
    settle();
  }

  std::unique_ptr<Stavlo_Params> makeWindow() {
    auto made = std::make_unique<Stavlo_Params>(device, &dialogs);
    // The path is set before the window is shown, and the fixed size keeps the layout the same
    // from run to run.
    made->Preset(station.workingEnc());
    made->resize(1160, 560);
    made->show();
    return made;
  }
  static void settle() {
    // Handling one event can post another, so a single pass might leave work behind; five passes
    // cover short chains without waiting on a timer.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  fs::path working() const { return station.working(); }

  // Insert Item, then the picker's entry `entry` and its Insert.
  void insertFromPicker(int entry) {
    window->button_addItem->click();
    Stavlo_ItemList* picker = window->itemList();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->isVisible());
    picker->listBox1->setCurrentRow(entry);
    picker->button_add->click();
    settle();
    EXPECT_EQ(window->itemList(), nullptr);
  }
  void selectRow(int row) {
    window->listView1->setCurrentItem(window->listView1->topLevelItem(row));
  }
  int gridRow(const char* label) const { return lv_test::gridRowLabelled(window->grid(), label); }
  QString cell(const char* label) const { return window->grid()->item(gridRow(label), 1)->text(); }
  QString currentListText(int column) const {
    const auto* current = window->listView1->currentItem();
    return current ? current->text(column) : QString();
  }

  // Members are built in this order and destroyed in reverse: the station has to come before the
  // references into it, and the window comes last so that it never outlives what it uses.
  testsupport::EditorStation station{kWorkingXml};
  TempDir& dir = station.dir;
  lv_device::LumivaneDevice& device = station.device;
  ScriptedEditorDialogs& dialogs = station.dialogs;
  std::unique_ptr<Stavlo_Params> window;
};

TEST_F(EditorWindow, ShowsTheWorkingProgramAsTheWindowOfTheEditor) {
  EXPECT_EQ(window->windowTitle(), "Stavlo_Params");
  EXPECT_EQ(window->textBox_FileName->text(), "Working");
  EXPECT_EQ(window->label_prog_name->text(), "Program File:");
  ASSERT_EQ(window->listView1->topLevelItemCount(), 3);
  EXPECT_EQ(window->listView1->headerItem()->text(0), "Position");
  EXPECT_EQ(window->listView1->topLevelItem(1)->text(0), "1");
  EXPECT_EQ(window->listView1->topLevelItem(1)->text(1), "OpenShort");
  EXPECT_EQ(window->listView1->topLevelItem(1)->text(2), "Open Short - Avg");
  // With no row selected there is nothing to delete, move or update, and no tab is shown.
  EXPECT_FALSE(window->button_delItem->isEnabled());
  EXPECT_FALSE(window->button_moveUp->isEnabled());
  EXPECT_FALSE(window->button_Update->isEnabled());
  EXPECT_EQ(window->tabControl1->count(), 0);

  selectRow(1);
  ASSERT_EQ(window->tabControl1->count(), 1);
  EXPECT_EQ(window->tabControl1->tabText(0), "OpenShort / Open Short - Avg");
  QTableWidget* grid = window->grid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->objectName(), "DGV0");
  EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Min.");
  EXPECT_EQ(grid->columnWidth(0), 180);
  // Both values come from the second item of the XML: 10 is its LowLimit, and 8 is the first field
  // of its StrValue 8;0;0;0;0.
  EXPECT_EQ(cell("Low Limit"), "10");
  EXPECT_EQ(cell("Sample Size"), "8");
  // Labels in column 0 are read-only because only the values in column 1 are meant to change;
  // gridRow also finds its rows by those labels.
  EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(window->button_delItem->isEnabled());
  EXPECT_TRUE(window->button_moveDown->isEnabled());
}

TEST_F(EditorWindow, AnEmptyEditStaysOpenAndAnEndedEditIsNormalised) {
  selectRow(1);
  QTableWidget* grid = window->grid();
  const int row = gridRow("Sample Size");
  grid->setCurrentCell(row, 1);
  // A real cell editor is opened here, since setting the item's text directly would bypass the
  // keys and the refusal to end an empty edit.
  grid->editItem(grid->item(row, 1));
  // The open editor is a child of the viewport. QPointer turns null when the widget is deleted, so
  // the later check can tell an open edit from a closed one without touching freed memory.
  QPointer<QLineEdit> edit = grid->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_EQ(window->label_RowError->text(), "Value must not be empty");
  // Return on an empty edit does not commit: the cell keeps its 8 and Update stays disabled, as
  // nothing has changed yet.
  QTest::keyClick(edit, Qt::Key_Return);
  settle();
  ASSERT_TRUE(edit);  // the edit is still open
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(grid->item(row, 1)->text(), "8");
  EXPECT_FALSE(window->button_Update->isEnabled());

  // The editor is empty, so the keys make exactly 40, and the first of them clears the error.
  // Ending the edit turns 40 into 32.
  QTest::keyClicks(edit, "40");
  EXPECT_EQ(window->label_RowError->text(), "");
  QTest::keyClick(edit, Qt::Key_Return);
  settle();
  EXPECT_EQ(grid->item(row, 1)->text(), "32");
  EXPECT_TRUE(window->button_Update->isEnabled());
  // Until this click the new value lives only in the grid. Update puts it in the first field of
  // the item's StrValue and leaves the other four fields alone: 8;0;0;0;0 becomes 32;0;0;0;0.
  window->button_Update->click();
  EXPECT_FALSE(window->button_Update->isEnabled());
  EXPECT_EQ(window->editor().program().getTestItem(1)->getStrValue(), "32;0;0;0;0");
}

TEST_F(EditorWindow, TheListFollowsTheAnswerToThePendingEditQuestion) {
  selectRow(0);
  // Text set on the item without an editor is normalised as well, f becoming False, and it counts
  // as a pending edit.
  window->grid()->item(gridRow("Enable Log"), 1)->setText("f");
  EXPECT_EQ(cell("Enable Log"), "False");
  ASSERT_TRUE(window->button_Update->isEnabled());

  // Answering true keeps the edit: the list goes back to row 0, and the tab and the changed cell
  // stay as they were.
  dialogs.answers = {true};
  selectRow(2);
  EXPECT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(currentListText(1), "NoiseTest");
  EXPECT_EQ(window->tabControl1->tabText(0), "NoiseTest / ADC Level - Min");
  EXPECT_EQ(cell("Enable Log"), "False");

  selectRow(2);  // turned back without a question
  EXPECT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(currentListText(1), "NoiseTest");

  // Answering false drops the edit: the list moves on to DrawBar, and item 0 in the program still
  // has its log enabled because the False never got past the grid.
  dialogs.answers = {false};
  selectRow(2);
  EXPECT_EQ(dialogs.questions.size(), 2u);
  EXPECT_EQ(currentListText(1), "DrawBar");
  EXPECT_EQ(window->tabControl1->tabText(0), "DrawBar / Draw Test");
  EXPECT_FALSE(window->button_Update->isEnabled());
  EXPECT_TRUE(window->editor().program().getTestItem(0)->getEnLog());
}

TEST_F(EditorWindow, EveryCatalogueKindSavedAsAndReopenedComesBackTheSame) {
  window->button_new->click();
  EXPECT_EQ(window->textBox_FileName->text(), "defaultProgram");
  dialogs.passwords = {kStationPassword};
  const auto catalogue = itemCatalogue();
  const int count = static_cast<int>(catalogue.size());
  for (int entry = 0; entry < count; ++entry) insertFromPicker(entry);
  EXPECT_EQ(dialogs.passwordsAsked, 1u);
  ASSERT_EQ(window->listView1->topLevelItemCount(), count);
  // Each insert without a selection went first: the list runs backwards.
  EXPECT_EQ(window->listView1->topLevelItem(0)->text(1),
            QString::fromUtf8(testprogram::canonicalTestType(catalogue.back().kind)));
  EXPECT_EQ(window->listView1->topLevelItem(count - 1)->text(2),
            QString::fromUtf8(catalogue.front().displayName));

  // Showing each item stores the defaults of the kinds inserted without any.
  for (int row = 0; row < count; ++row) {
    selectRow(row);
    ASSERT_EQ(window->tabControl1->count(), 1) << row;
  }
  const auto openShortEntry = std::ranges::find(catalogue, 3000, &CatalogueEntry::code);
  ASSERT_NE(openShortEntry, catalogue.end());
  const int openShort = count - 1 - static_cast<int>(openShortEntry - catalogue.begin());
  selectRow(openShort);
  ASSERT_EQ(window->tabControl1->tabText(0), "OpenShort / Open Short - Avg");
  window->grid()->item(gridRow("Sample Size"), 1)->setText("12");
  window->grid()->item(gridRow("High Limit"), 1)->setText("4000");
  window->button_Update->click();
  window->textBox_FileName->setText("Made in the editor");

  if (const char* folder = std::getenv("LV_EDITOR_SCREENSHOTS")) {
    settle();
    window->grab().save(QString::fromLocal8Bit(folder) + "/program-editor.png");
    window->button_addItem->click();
    Stavlo_ItemList* picker = window->itemList();
    ASSERT_NE(picker, nullptr);
    // The advanced drawing test: the picker's details box shows a long description.
    const auto drawing = std::ranges::find(catalogue, 7001, &CatalogueEntry::code);
    picker->listBox1->setCurrentRow(static_cast<int>(drawing - catalogue.begin()));
    settle();
    picker->grab().save(QString::fromLocal8Bit(folder) + "/item-catalogue.png");
    picker->button_cancel->click();
    settle();
  }

  dialogs.programsToSave = {(dir / "made.enc").string()};
  window->button_saveas->click();
  ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messageTexts().front();
  const std::string made = programXml(window->editor().program());
  EXPECT_NE(made.find("<TestProgram name=\"Made in the editor\">"), std::string::npos);
  EXPECT_NE(made.find("<StrValue>12;0;0;0;0</StrValue>"), std::string::npos);
  EXPECT_NE(made.find("<StrValue>20;10;0;0;0;480;270;1;0;60;3</StrValue>"), std::string::npos);

  auto reopened = std::make_unique<Stavlo_Params>(device, &dialogs);
  reopened->Preset((dir / "elsewhere.lvcf.enc").string());
  dialogs.programsToOpen = {(dir / "made.lvcf.encp").string()};
  dialogs.passwords = {kStationPassword};
  reopened->button_open->click();
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(reopened->textBox_FileName->text(), "Made in the editor");
  EXPECT_EQ(reopened->listView1->topLevelItemCount(), count);
  EXPECT_EQ(programXml(reopened->editor().program()), made);

  // The working program is now the saved one.
  const auto workingNow = ReadProgramFile(working().string() + ".encp");
  ASSERT_TRUE(workingNow.ok());
  EXPECT_EQ(std::string(workingNow->plain.begin(), workingNow->plain.end()), made);
}

TEST_F(EditorWindow, CancellingThePickerShowsTheProgramAfreshAndItsCloseBoxDoesNot) {
  dialogs.passwords = {kStationPassword};
  selectRow(0);
  window->button_addItem->click();
  ASSERT_NE(window->itemList(), nullptr);
  EXPECT_EQ(window->itemList()->windowTitle(), "Stavlo - Item List");
  EXPECT_FALSE(window->itemList()->button_add->isEnabled());
  // The close box leaves the selected item's tab in place, unlike the Escape key further down.
  window->itemList()->close();
  settle();
  EXPECT_EQ(window->tabControl1->count(), 1);  // nothing changed

  window->button_addItem->click();
  Stavlo_ItemList* picker = window->itemList();
  ASSERT_NE(picker, nullptr);
  // Row 0 is still selected, and the picker takes that as its position.
  EXPECT_EQ(picker->position(), 0);
  picker->listBox1->setCurrentRow(3);
  EXPECT_TRUE(picker->button_add->isEnabled());
  EXPECT_FALSE(picker->richTextBox_details->toPlainText().isEmpty());
  // Escape counts as Cancel: the tab of the selected item goes away, while the program keeps its
  // three items.
  QTest::keyClick(picker, Qt::Key_Escape);
  settle();
  EXPECT_EQ(window->itemList(), nullptr);
  EXPECT_EQ(window->tabControl1->count(), 0);
  EXPECT_EQ(window->editor().program().getItemCount(), 3);

  // NEW while the picker is open closes it: it held the program NEW replaced.
  window->button_addItem->click();
  ASSERT_NE(window->itemList(), nullptr);
  window->button_new->click();
  settle();
  EXPECT_EQ(window->itemList(), nullptr);
}

TEST_F(EditorWindow, SavingReplacesTheWorkingProgramAndTheRefusalsWriteNothing) {
  const fs::path encp = working().string() + ".encp";
  const std::string before = testsupport::readText(encp);
  window->textBox_FileName->clear();
  window->button_save->click();
  device.set_DefinedPSW(bytes8(testsupport::kDefaultStationPassword));
  window->textBox_FileName->setText("Named");
  window->button_save->click();
  EXPECT_EQ(dialogs.messageTexts(), (std::vector<std::string>{"Warning: Program File is NULL !!",
                                                              "Warning: Change password first !!"}));
  EXPECT_EQ(testsupport::readText(encp), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  device.set_DefinedPSW(bytes8(kStationPassword));
  selectRow(2);
  window->button_delItem->click();
  window->button_save->click();
  EXPECT_EQ(dialogs.messages.size(), 2u);
  const auto saved = ReadProgramFile(encp.string());
  ASSERT_TRUE(saved.ok());
  EXPECT_NE(std::string(saved->plain.begin(), saved->plain.end()).find("name=\"Named\""),
            std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(EditorWindow, TheWindowRefusesToCloseWhileAFileOperationRuns) {
  std::vector<bool> stillOpen;
  // The hook runs while a scripted dialog is up, which is in the middle of the Save As click, so
  // the window is asked to close during the operation.
  dialogs.whileShowing = [&](Dialog) {
    EXPECT_FALSE(window->button_saveas->isEnabled());
    window->close();
    stillOpen.push_back(window->isVisible());
  };
  window->button_saveas->click();
  // Exactly one entry shows both that the hook ran once and that the window was still visible
  // after the close.
  EXPECT_EQ(stillOpen, std::vector<bool>{true});
  EXPECT_TRUE(window->button_saveas->isEnabled());
  // The refused close leaves the flag unset; only the accepted close at the end sets it.
  EXPECT_FALSE(g_UpdateConfig.load());
  // The hook refers to a local of this test, while the dialogs belong to the fixture and live
  // longer, so it is removed before the window is closed for good.
  dialogs.whileShowing = {};
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(g_UpdateConfig.load());
}

}  // namespace
}  // namespace LumivaneGUI
