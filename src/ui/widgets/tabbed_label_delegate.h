#pragma once
// Draws list labels of the form "kind<tab>: name" in two lined-up columns. A tab
// stop of the style's own lands wherever the kind's text happens to end, so labels
// whose kinds differ in length did not line up; here the second part of every
// label starts at one place, just past the widest first part.

#include <QStyledItemDelegate>

class QAbstractItemModel;
class QFontMetrics;

namespace LumivaneGUI {

class TabbedLabelDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Takes the column from the model's labels, measured in `metrics`.
  void measure(const QAbstractItemModel& model, const QFontMetrics& metrics);
  // Where the part after the tab starts, from the start of the text.
  int secondColumn() const { return secondColumn_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int secondColumn_ = 0;
};

// The label's part before its first tab and the part after its tabs; the second is
// empty for a label without a tab.
std::pair<QString, QString> splitAtTab(const QString& label);

}  // namespace LumivaneGUI
