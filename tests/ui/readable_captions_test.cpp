// Every caption and value of the editor, the item picker and the main window's
// button row is readable at the default font: the widget or cell holds its text, as
// the font's own metrics measure it, or a cell that may cut it carries the whole of it
// as its tooltip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <climits>
#include <string>

#include "engine/program/test_program.h"
#include "support/editor_station.h"
#include "tests/ui/dialog_test_application.h"
#include "ui/core/item_catalogue.h"
#include "ui/widgets/item_list_window.h"
#include "ui/widgets/main_window.h"
#include "ui/widgets/program_editor_window.h"
#include "ui/widgets/tabbed_label_delegate.h"

namespace LumivaneGUI {
namespace {

const char* kEmptyProgram =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TestProgram name=\"P\">\r\n</TestProgram>\r\n";

std::string s(const QString& text) { return text.toStdString(); }

// The gap a view's style leaves on each side of a cell's text.
int textMargin(const QWidget& view) {
  return view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
}

// True when `text`, wrapped at blanks where `wrap` is set, fits a cell of `cell`.
bool holds(const QFontMetrics& metrics, const QSize& cell, const QString& text, bool wrap) {
  if (!wrap) return metrics.horizontalAdvance(text) <= cell.width();
  const QRect needed =
      metrics.boundingRect(QRect(0, 0, cell.width(), INT_MAX / 2), Qt::TextWordWrap, text);
  return needed.width() <= cell.width() && needed.height() <= cell.height();
}

TEST(ReadableCaptions, TheMainWindowsButtonRowHoldsItsCaptions) {
  lv_test::dialogTestApplication();
  MainForm window(CommandArguments{}, std::filesystem::temp_directory_path());
  for (const QPushButton* b : {window.button_Golden, window.button_Config, window.button1}) {
    // The style's own measure of the caption with the button's margins.
    EXPECT_GE(b->width(), b->sizeHint().width()) << s(b->text());
  }
  EXPECT_LE(window.button_Golden->geometry().right() + 1, window.button_Config->x());
  EXPECT_LE(window.button_Config->geometry().right() + 1, window.button1->x());
  EXPECT_LE(window.button1->geometry().right() + 1, window.width());
}

class EditorCaptions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(station.written);
    editor.Preset(station.workingEnc());
    // Every kind the catalogue offers, as its rows are shown.
    const auto catalogue = itemCatalogue();
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
      insertCatalogueItem(editor.editor().program(), catalogue[i],
                          static_cast<std::int32_t>(i));
    }
    editor.Stavlo_Params_Activated();
    editor.adjustSize();
    editor.show();
  }
  void TearDown() override {
    editor.close();
    QCoreApplication::processEvents();
  }

  QApplication& application = lv_test::dialogTestApplication();
  testsupport::EditorStation station{kEmptyProgram};
  Stavlo_Params editor{station.device, &station.dialogs};
};

TEST_F(EditorCaptions, EveryRowOfEveryKindShowsItsLabelAndBoundsWhole) {
  const int rows = editor.listView1->topLevelItemCount();
  ASSERT_EQ(rows, static_cast<int>(itemCatalogue().size()));
  for (int r = 0; r < rows; ++r) {
    editor.listView1->setCurrentItem(editor.listView1->topLevelItem(r));
    QCoreApplication::processEvents();
    QTableWidget* grid = editor.grid();
    ASSERT_NE(grid, nullptr) << r;
    const std::string kind = s(editor.tabControl1->tabText(0));
    const QTabBar* tabs = editor.tabControl1->tabBar();
    EXPECT_LE(QFontMetrics(tabs->font()).horizontalAdvance(tabs->tabText(0)),
              tabs->tabRect(0).width())
        << kind;

    const QFontMetrics metrics(grid->font());
    const int margin = textMargin(*grid);
    for (int c = 0; c < grid->columnCount(); ++c) {
      EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c))
          << kind << " header " << s(grid->horizontalHeaderItem(c)->text());
    }
    for (int row = 0; row < grid->rowCount(); ++row) {
      for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem* cell = grid->item(row, c);
        const QSize room(grid->columnWidth(c) - 2 * margin, grid->rowHeight(row));
        // Labels wrap at their blanks; bounds stand on one line.
        const bool fits = holds(metrics, room, cell->text(), c == 0 || c == 1);
        if (c == 1) {
          // A value may be a long file name: whole in the cell or in its tooltip.
          EXPECT_TRUE(fits || cell->toolTip() == cell->text()) << kind << ": " << s(cell->text());
        } else {
          EXPECT_TRUE(fits) << kind << ": " << s(cell->text()) << " in " << room.width() << "x"
                            << room.height();
        }
      }
    }
  }
}

TEST_F(EditorCaptions, TheItemListShowsEveryPositionTypeAndName) {
  const QTreeWidget& list = *editor.listView1;
  const QFontMetrics metrics(list.font());
  const int margin = textMargin(list);
  int total = 0;
  for (int c = 0; c < list.columnCount(); ++c) {
    EXPECT_GE(list.columnWidth(c), list.header()->sectionSizeHint(c))
        << s(list.headerItem()->text(c));
    total += list.columnWidth(c);
    for (int r = 0; r < list.topLevelItemCount(); ++r) {
      const QString text = list.topLevelItem(r)->text(c);
      EXPECT_LE(metrics.horizontalAdvance(text) + 2 * margin, list.columnWidth(c)) << s(text);
    }
  }
  // No column lies beyond the list's own width.
  EXPECT_LE(total, list.viewport()->width());
}

TEST_F(EditorCaptions, ThePickersLabelsLineUpAndShowWhole) {
  station.dialogs.passwords = {testsupport::kStationPassword};
  editor.button_addItem->click();
  Stavlo_ItemList* picker = editor.itemList();
  ASSERT_NE(picker, nullptr);
  QListWidget& list = *picker->listBox1;
  const QFontMetrics metrics(list.font());

  // Where each label's sub-type is drawn: the delegate's one column for all.
  const QAbstractItemDelegate* delegate = list.itemDelegate();
  int column = -1;
  if (const auto* tabbed = dynamic_cast<const TabbedLabelDelegate*>(delegate)) {
    column = tabbed->secondColumn();
  }
  ASSERT_GT(column, 0) << "the labels' tabs are left to the style's tab stops";
  for (int r = 0; r < list.count(); ++r) {
    const QString label = list.item(r)->text();
    const auto [kind, name] = splitAtTab(label);
    ASSERT_FALSE(name.isEmpty()) << s(label);
    EXPECT_GT(column, metrics.horizontalAdvance(kind)) << s(label);
    EXPECT_LE(column + metrics.horizontalAdvance(name) + 2 * textMargin(list),
              list.visualItemRect(list.item(r)).width())
        << s(label);
    EXPECT_LE(list.visualItemRect(list.item(r)).width(), list.viewport()->width()) << s(label);
  }
  picker->close();
}

}  // namespace
}  // namespace LumivaneGUI
