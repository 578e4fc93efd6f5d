// The program editor as an engineer uses it: from the keyboard, with the mouse on
// the grid's file rows, and with the station's own boxes answered as an operator
// would, offscreen on the virtual clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyleHints>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine_core/test_item.h"
#include "engine/program/test_program.h"
#include "platform/ui_services.h"
#include "support/editor_station.h"
#include "support/file_text.h"
#include "tests/ui/dialog_test_application.h"
#include "tests/ui/editor_grid_rows.h"
#include "ui/core/item_catalogue.h"
#include "ui/widgets/item_list_window.h"
#include "ui/widgets/program_editor_window.h"
#include "ui/widgets/qt_ui_services.h"

namespace LumivaneGUI {
namespace {

namespace fs = std::filesystem;
using Dialog = ScriptedEditorDialogs::Dialog;

std::string itemXml(const char* type, const char* name, const char* value) {
  return std::string("  <TestItem>\r\n    <TestType>") + type + "</TestType>\r\n    <TestName>" +
         name + "</TestName>\r\n    <EnableConsole>True</EnableConsole>\r\n"
         "    <EnableLog>True</EnableLog>\r\n    <SubType>0</SubType>\r\n"
         "    <LowLimit>10</LowLimit>\r\n    <HighLimit>900</HighLimit>\r\n    <StrValue>" +
         value + "</StrValue>\r\n  </TestItem>\r\n";
}

std::string programXml(const char* name, const std::string& items) {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TestProgram name=\"") + name +
         "\">\r\n" + items + "</TestProgram>\r\n";
}

const std::string kWorkingXml =
    programXml("Working", itemXml("NoiseTest", "ADC Level - Min", "0;0;0") +
                              itemXml("OpenShort", "Open Short - Avg", "8;0;0;0;0") +
                              itemXml("DrawBar", "Draw Test", "0;0"));

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void activate(QWidget& window) {
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The editor with scripted dialogs, shown and in front.
struct EditorUse : ::testing::Test {
  void SetUp() override {
    lv_test::dialogTestApplication();
    ASSERT_TRUE(station.written);
    window = std::make_unique<Stavlo_Params>(station.device, &station.dialogs);
    window->Preset(station.workingEnc());
    window->resize(1160, 560);
    window->show();
    activate(*window);
  }
  void TearDown() override {
    window.reset();
    settle();
  }
  void selectRow(int row) { window->listView1->setCurrentItem(window->listView1->topLevelItem(row)); }
  int gridRow(const char* label) const { return lv_test::gridRowLabelled(window->grid(), label); }
  // An editor of a cell open in the grid, if any.
  QLineEdit* cellEditor() const {
    for (QLineEdit* edit : window->grid()->viewport()->findChildren<QLineEdit*>())
      if (edit->isVisible()) return edit;
    return nullptr;
  }

  testsupport::EditorStation station{kWorkingXml};
  ScriptedEditorDialogs& dialogs = station.dialogs;
  std::unique_ptr<Stavlo_Params> window;
};

TEST_F(EditorUse, TheEditorOpensWithTheFocusOnTheItemList) {
  EXPECT_EQ(window->focusWidget(), window->listView1);
  EXPECT_FALSE(window->textBox_FileName->hasFocus());
}

// The mouse as an operator's hand sends a double-click: press, release, press, the
// double-click itself, release.
void doubleClick(QWidget* viewport, QPoint at) {
  QTest::mousePress(viewport, Qt::LeftButton, {}, at);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
  QTest::mousePress(viewport, Qt::LeftButton, {}, at);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

TEST_F(EditorUse, EveryDoubleClickOnAFileRowOpensTheChooserAndLeavesNoCellEditor) {
  // The grid's wait for a second click, short enough for a test to outlast.
  struct ShortDoubleClick {
    QStyleHints* hints = QGuiApplication::styleHints();
    int interval = hints->mouseDoubleClickInterval();
    ShortDoubleClick() { hints->setMouseDoubleClickInterval(3); }
    ~ShortDoubleClick() { hints->setMouseDoubleClickInterval(interval); }
  } shortDoubleClick;
  const auto entry = catalogueEntryOf(6000);  // Program Firmware
  ASSERT_TRUE(entry.has_value());
  insertCatalogueItem(window->editor().program(), *entry, 0);
  window->Stavlo_Params_Activated();
  selectRow(0);
  const int bin = gridRow("BIN File");
  QTableWidget* grid = window->grid();
  const QPoint at = grid->visualItemRect(grid->item(bin, 1)).center();
  const std::vector<std::string> chosen{"one.bin", "two.bin", "three.bin", "four.bin"};
  for (const auto& name : chosen) dialogs.itemFiles.push_back((station.dir / name).string());
  // The operator takes longer over the chooser than the grid waits for a click.
  dialogs.whileShowing = [](Dialog) { QTest::qWait(20); };

  for (std::size_t i = 0; i < chosen.size(); ++i) {
    SCOPED_TRACE(chosen[i]);
    doubleClick(grid->viewport(), at);
    QTest::qWait(20);
    EXPECT_EQ(dialogs.itemFileDialogs.size(), i + 1);
    EXPECT_EQ(cellEditor(), nullptr) << "a cell editor was left open";
    EXPECT_EQ(grid->item(bin, 1)->text(), QString::fromStdString(chosen[i]));
  }
  ASSERT_FALSE(dialogs.itemFileDialogs.empty());
  EXPECT_EQ(dialogs.itemFileDialogs.back().title, "Load Firmware file");
}

// Where the keyboard focus goes from the grid's current cell.
struct KeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  // The focus after the key: "grid", or the button's text.
  const char* focus;
  int row;  // the grid's current cell after the key, when the focus stays there
  int column;
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c) { return out << c.name; }

struct GridKeys : EditorUse, ::testing::WithParamInterface<KeyCase> {};

std::string focusName(const Stavlo_Params& window) {
  QWidget* focus = window.focusWidget();
  if (focus == window.grid()) return "grid";
  if (auto* button = qobject_cast<QPushButton*>(focus)) return button->text().toStdString();
  return focus ? focus->metaObject()->className() : "none";
}

TEST_P(GridKeys, TabLeavesTheGridAndTheArrowsMoveBetweenItsCells) {
  const KeyCase& c = GetParam();
  selectRow(1);
  // A pending edit: UPDATE is there to be reached.
  window->grid()->item(gridRow("Sample Size"), 1)->setText("12");
  ASSERT_TRUE(window->button_Update->isEnabled());
  QTableWidget* grid = window->grid();
  grid->setFocus();
  grid->setCurrentCell(2, 1);
  QTest::keyClick(grid, c.key, c.modifiers);
  EXPECT_EQ(focusName(*window), c.focus);
  if (std::string(c.focus) == "grid") {
    EXPECT_EQ(grid->currentRow(), c.row);
    EXPECT_EQ(grid->currentColumn(), c.column);
  }
}

INSTANTIATE_TEST_SUITE_P(
    FromTheCurrentCell, GridKeys,
    ::testing::Values(KeyCase{"TabGoesToUpdate", Qt::Key_Tab, Qt::NoModifier, "UPDATE", 0, 0},
                      KeyCase{"ShiftTabGoesToTheTabOfTheItem", Qt::Key_Tab, Qt::ShiftModifier,
                              "QTabBar", 0, 0},
                      KeyCase{"DownGoesToTheNextRow", Qt::Key_Down, Qt::NoModifier, "grid", 3, 1},
                      KeyCase{"UpGoesToTheRowAbove", Qt::Key_Up, Qt::NoModifier, "grid", 1, 1},
                      KeyCase{"RightGoesToTheNextColumn", Qt::Key_Right, Qt::NoModifier, "grid", 2,
                              2},
                      KeyCase{"LeftGoesToTheColumnBefore", Qt::Key_Left, Qt::NoModifier, "grid", 2,
                              0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorUse, FromUpdateTheTabKeyReachesTheFileButtons) {
  selectRow(1);
  window->grid()->item(gridRow("Sample Size"), 1)->setText("12");
  window->grid()->setFocus();
  std::vector<std::string> reached;
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    reached.push_back(focusName(*window));
  }
  EXPECT_EQ(reached, (std::vector<std::string>{"UPDATE", "NEW", "OPEN", "SAVE", "SAVE AS"}));
}

// The picker's keys with nothing chosen yet, the list holding the keyboard focus.
struct PickerCase {
  const char* name;
  std::vector<Qt::Key> keys;
  int selected;        // the entry chosen after the keys; -1 for none
  bool inserted;       // the picker inserted it and closed
};

std::ostream& operator<<(std::ostream& out, const PickerCase& c) { return out << c.name; }

struct PickerKeys : EditorUse, ::testing::WithParamInterface<PickerCase> {};

TEST_P(PickerKeys, AKeyOnTheListChoosesItsEntry) {
  const PickerCase& c = GetParam();
  dialogs.passwords = {testsupport::kStationPassword};
  window->button_addItem->click();
  QPointer<Stavlo_ItemList> picker = window->itemList();
  ASSERT_NE(picker, nullptr);
  // The list takes the focus as the picker comes to the front.
  picker->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return picker->listBox1->hasFocus(); }));
  ASSERT_TRUE(picker->listBox1->selectedItems().isEmpty());
  const int before = window->editor().program().getItemCount();
  for (Qt::Key key : c.keys) {
    if (!picker) break;
    QTest::keyClick(picker->listBox1, key);
  }
  settle();
  const int after = window->editor().program().getItemCount();
  if (c.inserted) {
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(window->itemList(), nullptr);
    const auto catalogue = itemCatalogue();
    const auto& entry = catalogue[static_cast<std::size_t>(c.selected)];
    const auto list = window->editor().program().getTestList();
    ASSERT_FALSE(list.empty());
    // Inserted with no item of the program selected: it goes first.
    EXPECT_EQ(list.front()->get_Type(), makeCatalogueSample(entry)->get_Type());
    return;
  }
  ASSERT_TRUE(picker);
  EXPECT_EQ(after, before);
  const auto selected = picker->listBox1->selectedItems();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(picker->listBox1->row(selected.front()), c.selected);
  EXPECT_TRUE(picker->button_add->isEnabled());
  EXPECT_FALSE(picker->richTextBox_details->toPlainText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    NothingChosen, PickerKeys,
    ::testing::Values(PickerCase{"HomeChoosesTheFirst", {Qt::Key_Home}, 0, false},
                      PickerCase{"UpChoosesTheFirst", {Qt::Key_Up}, 0, false},
                      PickerCase{"DownChoosesTheSecond", {Qt::Key_Down}, 1, false},
                      PickerCase{"EnterInsertsTheCurrent", {Qt::Key_Return}, 0, true},
                      PickerCase{"EnterInsertsTheOneMovedTo",
                                 {Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter},
                                 2,
                                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// The editor with its own boxes, on an operator's display: the station's UI services
// belong to a main window behind it, as they do in the station.
struct EditorBoxes : ::testing::Test {
  struct Seen {
    QWidget* parent = nullptr;
    QString text;
    bool noByDefault = false;
  };

  void SetUp() override {
    lv_test::dialogTestApplication();
    ASSERT_TRUE(station.written);
    mainWindow.setWindowTitle(QStringLiteral("main"));
    mainWindow.resize(540, 600);
    mainWindow.show();
    operatorUi.setParent(&mainWindow);
    window = new Stavlo_Params(station.device, nullptr, &mainWindow);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Preset(station.workingEnc());
    window->resize(1160, 560);
    window->show();
    activate(*window);
    // Each box answered by Enter, as an operator at the keyboard answers it; a file
    // dialog takes `fileToSave`.
    QObject::connect(&watcher, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !modal->isVisible()) return;
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.push_back({box->parentWidget(), box->text(),
                        box->defaultButton() == box->button(QMessageBox::No)});
        QTest::keyClick(box, Qt::Key_Return);
      } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        files->selectFile(QString::fromStdString(fileToSave));
        QMetaObject::invokeMethod(files, "accept");
      }
    });
    watcher.start(2);
  }
  void TearDown() override {
    watcher.stop();
    if (window) window->close();
    settle();
  }
  void selectRow(int row) { window->listView1->setCurrentItem(window->listView1->topLevelItem(row)); }
  // Under a window manager the activation comes back from the server a moment later.
  bool editorInFront() {
    return QTest::qWaitFor([this] { return QApplication::activeWindow() == window.data(); }, 3000);
  }

  // Made before the main window below, which needs it.
  QApplication& application = lv_test::dialogTestApplication();
  testsupport::EditorStation station{kWorkingXml};
  QtUiServices operatorUi{true};
  platform::ScopedUi scopedUi{operatorUi};
  QWidget mainWindow;
  QPointer<Stavlo_Params> window;
  QTimer watcher;
  std::vector<Seen> seen;
  std::string fileToSave;
};

TEST_F(EditorBoxes, TheParametersQuestionBelongsToTheEditorWhichIsInFrontAfterTheAnswer) {
  selectRow(0);
  window->grid()->item(1, 1)->setText("f");
  ASSERT_TRUE(window->button_Update->isEnabled());
  selectRow(2);
  settle();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text.toStdString(),
            "Warning: Parameters have changed, do you want to update it ? (Yes=PASS / No=FAIL)");
  EXPECT_EQ(seen[0].parent, window.data());
  // Enter keeps the pending edits: the list goes back to their item.
  EXPECT_FALSE(seen[0].noByDefault);
  EXPECT_EQ(window->listView1->currentItem(), window->listView1->topLevelItem(0));
  EXPECT_TRUE(editorInFront()) << "the main window stayed in front";
}

TEST_F(EditorBoxes, EnterAtTheReplaceQuestionKeepsTheOtherProgram) {
  const fs::path other = station.dir / "other.lvcf";
  ASSERT_TRUE(testsupport::writeProgramFile(other, programXml("Other", itemXml("DrawBar", "Draw Test", "0;0")),
                                            testsupport::kStationPassword));
  const fs::path encp = other.string() + ".encp";
  const std::string before = testsupport::readText(encp);
  fileToSave = encp.string();
  window->button_saveas->click();
  settle();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text.toStdString(),
            "Warning: Program file already exists, do you want to replace it ?\n" + encp.string());
  EXPECT_EQ(seen[0].parent, window.data());
  EXPECT_TRUE(seen[0].noByDefault);
  EXPECT_EQ(testsupport::readText(encp), before) << "Enter replaced the other program";
  EXPECT_TRUE(editorInFront()) << "the main window stayed in front";
}

}  // namespace
}  // namespace LumivaneGUI
