/*
 * Sizes button rows and table columns from the size hints of the texts they hold, and copies a
 * cell's text into its tooltip.
 */
#include "ui/widgets/caption_fit.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidgetItem>
#include <algorithm>

namespace LumivaneGUI {

void shareRowByCaptions(std::initializer_list<QPushButton*> buttons, const QRect& row, int gap) {
  if (buttons.size() == 0) return;
  const int count = static_cast<int>(buttons.size());
  int needed = gap * (count - 1);
  for (const QPushButton* b : buttons) needed += b->sizeHint().width();
  // Three buttons with hints of 200, 100 and 82 and gaps of 8 need 398 of a 516 wide row. The
  // spare 118 gives each button 39 more, and the last one also takes the remaining 1. When the
  // captions need more than the row has, spare is 0 and the buttons keep their hinted widths.
  const int spare = std::max(0, row.width() - needed);
  int x = row.left();
  int index = 0;
  for (QPushButton* b : buttons) {
    // The last button takes what rounding left, so the row ends where it should.
    const int share = spare / count + (index == count - 1 ? spare % count : 0);
    const int width = b->sizeHint().width() + share;
    b->setGeometry(x, row.top(), width, row.height());
    x += width + gap;
    ++index;
  }
}

void widenColumnToContents(QAbstractItemView& view, QHeaderView& header, int column,
                           int atLeast) {
  const int wanted = std::max({atLeast, view.sizeHintForColumn(column),
                               header.sectionSizeHint(column)});
  header.resizeSection(column, wanted);
}

void showWholeTextOnHover(QTableWidgetItem& cell) { cell.setToolTip(cell.text()); }

}  // namespace LumivaneGUI
