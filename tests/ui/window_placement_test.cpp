// Where the editor and the item picker open on the screens the station is used on:
// their own placement where it fits, and every button on the screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLayout>
#include <QListWidget>
#include <QTreeWidget>
#include <QScreen>
#include <QPushButton>
#include <algorithm>
#include <string>

#include "support/editor_station.h"
#include "tests/ui/dialog_test_application.h"
#include "ui/core/item_catalogue.h"
#include "ui/widgets/dialog_placement.h"
#include "ui/widgets/item_list_window.h"
#include "ui/widgets/program_editor_window.h"

namespace LumivaneGUI {
namespace {

const char* kEmptyProgram =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TestProgram name=\"P\">\r\n</TestProgram>\r\n";

TEST(WindowPlacement, AFrameIsMovedBackAcrossTheEdgesItWouldCross) {
  const QRect screen(0, 0, 1366, 768);
  const QRect belowBar(0, 30, 1366, 738);  // a panel along the top
  const struct {
    QRect frame;
    QRect available;
    QPoint topLeft;
  } cases[] = {
      {{100, 100, 1036, 527}, screen, {100, 100}},   // fits: stays
      {{683, 384, 1036, 527}, screen, {330, 241}},   // top-left at the centre
      {{-20, -5, 400, 300}, screen, {0, 0}},
      {{330, 0, 1036, 527}, belowBar, {330, 30}},
      {{1000, 700, 1036, 527}, belowBar, {330, 241}},
      {{500, 500, 1500, 900}, screen, {0, 0}},  // larger than the screen: top-left in it
      {{1366, 0, 100, 100}, QRect(1366, 0, 1920, 1080), {1366, 0}},  // a second screen
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keptInside(c.frame, c.available), c.topLeft) << c.frame.x() << "," << c.frame.y();
  }
}

TEST(WindowPlacement, APickerGoesBesideItsAnchorOnTheSideThatHasRoom) {
  const QRect screen(0, 0, 1920, 1080);
  const QSize picker(730, 500);
  // Room on the right: beside it there, top edges lined up.
  EXPECT_EQ(besideWithin(QRect(100, 200, 1036, 527), picker, screen), QPoint(1136, 200));
  // None on the right: on the left.
  EXPECT_EQ(besideWithin(QRect(884, 200, 1036, 527), picker, screen), QPoint(154, 200));
  // Room on neither side: as far right as the screen allows.
  EXPECT_EQ(besideWithin(QRect(330, 241, 1036, 527), picker, QRect(0, 0, 1366, 768)),
            QPoint(636, 241));
  // Near the bottom: lifted until it ends on the screen.
  EXPECT_EQ(besideWithin(QRect(100, 700, 1036, 380), picker, screen), QPoint(1136, 580));
}

// A control's rectangle on the screen, its window's top-left corner at `windowAt`.
QRect onScreen(const QWidget& control, const QWidget& window, QPoint windowAt) {
  return {control.mapTo(&window, QPoint(0, 0)) + windowAt, control.size()};
}

class RealWindows : public ::testing::TestWithParam<QSize> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(station.written);
    editor.Preset(station.workingEnc());
    editor.adjustSize();
    editor.layout()->activate();
    picker.layout()->activate();
  }

  QApplication& application = lv_test::dialogTestApplication();
  testsupport::EditorStation station{kEmptyProgram};
  Stavlo_Params editor{station.device, &station.dialogs};
  Stavlo_ItemList picker{editor.editor().program(), &editor};
};

TEST_P(RealWindows, EveryButtonOfTheEditorAndThePickerIsOnTheScreen) {
  const QRect screen(QPoint(0, 0), GetParam());
  // The main window puts the editor's top-left corner at the screen's centre.
  const QPoint editorAt = keptInside(QRect(screen.center(), editor.size()), screen);
  const QRect editorFrame(editorAt, editor.size());
  EXPECT_TRUE(screen.contains(editorFrame)) << editor.width() << "x" << editor.height();
  for (const QPushButton* b :
       {editor.button_new, editor.button_open, editor.button_save, editor.button_saveas,
        editor.button_Update, editor.button_addItem, editor.button_delItem,
        editor.button_moveUp, editor.button_moveDown}) {
    EXPECT_TRUE(screen.contains(onScreen(*b, editor, editorAt))) << b->text().toStdString();
  }

  const QPoint pickerAt = besideWithin(editorFrame, picker.size(), screen);
  EXPECT_TRUE(screen.contains(QRect(pickerAt, picker.size())))
      << picker.width() << "x" << picker.height();
  for (const QPushButton* b : {picker.button_add, picker.button_cancel}) {
    EXPECT_TRUE(screen.contains(onScreen(*b, picker, pickerAt))) << b->text().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(StationScreens, RealWindows,
                         ::testing::Values(QSize(1366, 768), QSize(1600, 1000),
                                           QSize(1920, 1080)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                           return std::to_string(info.param.width()) + "x" +
                                  std::to_string(info.param.height());
                         });

TEST(WindowPlacement, OnAScreenWithRoomTheWindowsKeepTheirOwnPlacement) {
  lv_test::dialogTestApplication();
  testsupport::EditorStation station{kEmptyProgram};
  Stavlo_Params editor(station.device, &station.dialogs);
  editor.adjustSize();
  Stavlo_ItemList picker(editor.editor().program(), &editor);
  const QRect screen(0, 0, 3840, 2160);
  EXPECT_EQ(keptInside(QRect(screen.center(), editor.size()), screen), screen.center());
  const QRect editorFrame(screen.center(), editor.size());
  EXPECT_EQ(besideWithin(editorFrame, picker.size(), screen),
            editorFrame.topRight() + QPoint(1, 0));
}

TEST(WindowPlacement, TheEditorAndItsPickerOpenInsideTheScreenTheyAreShownOn) {
  lv_test::dialogTestApplication();
  testsupport::EditorStation station{kEmptyProgram};
  Stavlo_Params editor(station.device, &station.dialogs);
  editor.Preset(station.workingEnc());
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  editor.move(screen.center());
  editor.show();
  // Wider than this small screen: its top-left corner stays on it.
  EXPECT_EQ(editor.frameGeometry().topLeft(),
            keptInside(QRect(screen.center(), editor.frameGeometry().size()), screen));

  station.dialogs.passwords = {testsupport::kStationPassword};
  editor.button_addItem->click();
  Stavlo_ItemList* picker = editor.itemList();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->frameGeometry().topLeft(),
            besideWithin(editor.frameGeometry(), picker->frameGeometry().size(), screen));
  EXPECT_TRUE(screen.contains(picker->frameGeometry()));

  // The list does not grow the window as items with long names come in.
  const QSize before = editor.frameGeometry().size();
  // An entry with a long name: "Short Test - CS use Disable Pin(Ratio)".
  const auto catalogue = itemCatalogue();
  const auto longest = std::ranges::find(catalogue, 2103, &CatalogueEntry::code);
  ASSERT_NE(longest, catalogue.end());
  picker->listBox1->setCurrentRow(static_cast<int>(longest - catalogue.begin()));
  picker->button_add->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(editor.listView1->topLevelItemCount(), 1);
  EXPECT_EQ(editor.frameGeometry().size(), before);
  editor.close();
}

}  // namespace
}  // namespace LumivaneGUI
