#pragma once
// Captions and values shown whole at the default font: a row of buttons shares its
// width by their captions, a column of a view is at least as wide as its texts, and
// a cell that may still be too narrow for its text carries the whole of it as its
// tooltip.

#include <QRect>
#include <initializer_list>

class QAbstractItemView;
class QHeaderView;
class QPushButton;
class QTableWidgetItem;

namespace LumivaneGUI {

// Lays the buttons out left to right in `row`, `gap` apart: each as wide as its
// caption needs, the space left over shared out evenly.
void shareRowByCaptions(std::initializer_list<QPushButton*> buttons, const QRect& row, int gap);

// Widens the column to hold its header and every cell's text; never narrower than
// `atLeast`.
void widenColumnToContents(QAbstractItemView& view, QHeaderView& header, int column, int atLeast);

// The cell's text is its tooltip too.
void showWholeTextOnHover(QTableWidgetItem& cell);

}  // namespace LumivaneGUI
