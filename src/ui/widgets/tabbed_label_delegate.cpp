/*
 * Splits a label at its tabs and paints the halves separately, the second at an offset shared by
 * all rows. measure has to run before painting, and again when the labels or the font change,
 * because paint and sizeHint just read the stored column, which is 0 until then. A label without a
 * second part is left to the base class.
 */
#include "ui/widgets/tabbed_label_delegate.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace LumivaneGUI {
namespace {

// The gap the style leaves between an item's edge and its text.
int textMargin(const QStyleOptionViewItem& option) {
  const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  // Qt's common style insets item text by this same amount, so split labels line up with those the
  // base class draws.
  return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
}

}  // namespace

// A run of tabs counts as one separator: "A\t\t: x" gives "A" and ": x". With nothing after the
// tabs the second part is empty, and the label is drawn as if it had none.
std::pair<QString, QString> splitAtTab(const QString& label) {
  const qsizetype tab = label.indexOf(QLatin1Char('\t'));
  if (tab < 0) return {label, QString()};
  qsizetype rest = tab;
  while (rest < label.size() && label[rest] == QLatin1Char('\t')) ++rest;
  return {label.left(tab), label.mid(rest)};
}

void TabbedLabelDelegate::measure(const QAbstractItemModel& model, const QFontMetrics& metrics) {
  int widest = 0;
  for (int row = 0; row < model.rowCount(); ++row) {
    const auto [first, second] = splitAtTab(model.index(row, 0).data().toString());
    // A long label without a second part must not push the column to the right, so it is not
    // counted.
    if (!second.isEmpty()) widest = std::max(widest, metrics.horizontalAdvance(first));
  }
  // With first parts 30 and 42 pixels wide and a space of 4, the column starts at 46.
  secondColumn_ = widest + metrics.horizontalAdvance(QLatin1Char(' '));
}

void TabbedLabelDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const auto [first, second] = splitAtTab(index.data().toString());
  if (second.isEmpty()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  // With its text emptied the style draws all but the label, which would otherwise show beneath
  // the two parts.
  item.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // Background, selection and focus as the style draws them, then the two parts.
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

  const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget)
                         .adjusted(textMargin(option), 0, -textMargin(option), 0);
  const QPalette::ColorRole role =
      (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
  const QPalette::ColorGroup group =
      (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
  // The view uses one painter for its items, so the pen and font must not carry over to the next.
  painter->save();
  painter->setPen(option.palette.color(group, role));
  painter->setFont(item.font);
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  painter->drawText(text, flags, first);
  painter->drawText(text.adjusted(secondColumn_, 0, 0, 0), flags, second);
  painter->restore();
}

QSize TabbedLabelDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  const auto [first, second] = splitAtTab(index.data().toString());
  if (second.isEmpty()) return size;
  // A column at 46, a second part of 80 and margins of 3 ask for 46 + 80 + 6 = 132 pixels; the
  // base width wins if it is larger.
  const int wanted =
      secondColumn_ + option.fontMetrics.horizontalAdvance(second) + 2 * textMargin(option);
  size.setWidth(std::max(size.width(), wanted));
  return size;
}

}  // namespace LumivaneGUI
