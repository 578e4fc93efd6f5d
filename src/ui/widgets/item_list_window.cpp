/*
 * Lets the operator pick an item kind from the catalogue and inserts a new item of that kind into
 * the program. The constructor makes one sample per catalogue entry and one list row per sample,
 * in the same order, so a row number indexes the list, samples_ and the catalogue alike. Selecting
 * a row shows its sample's description and enables Insert. Double-click, Enter and the Insert
 * button all lead to button_add_Click, which inserts at position_ and accepts the dialog, so the
 * position has to be set before then.
 */
#include "ui/widgets/item_list_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "engine_core/test_item.h"
#include "engine/program/test_program.h"
#include "ui/core/item_catalogue.h"
#include "ui/widgets/dialog_placement.h"
#include "ui/widgets/guarded_slot.h"
#include "ui/widgets/tabbed_label_delegate.h"

namespace LumivaneGUI {

Stavlo_ItemList::Stavlo_ItemList(testprogram::TestProgram& program, QWidget* parent)
    : QDialog(parent), m_TestProgram(&program) {
  setWindowTitle(QStringLiteral("Stavlo - Item List"));
  auto* prompt = new QLabel(QStringLiteral("Pick one item in the list"), this);
  listBox1 = new QListWidget(this);
  listBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* labels = new TabbedLabelDelegate(listBox1);
  listBox1->setItemDelegate(labels);
  for (const auto& entry : itemCatalogue()) {
    samples_.push_back(makeCatalogueSample(entry));
    listBox1->addItem(QString::fromStdString(samples_.back()->get_Type()));
  }
  // The delegate measures the complete list before the list's width is taken from its size hint.
  labels->measure(*listBox1->model(), listBox1->fontMetrics());
  listBox1->setMinimumWidth(listBox1->sizeHintForColumn(0) + 40);
  listBox1->setMinimumHeight(420);

  auto* details = new QGroupBox(QStringLiteral("Details"), this);
  richTextBox_details = new QTextEdit(details);
  richTextBox_details->setReadOnly(true);
  richTextBox_details->setMinimumWidth(260);
  auto* detailsLayout = new QVBoxLayout(details);
  detailsLayout->addWidget(richTextBox_details);

  button_add = new QPushButton(QStringLiteral("Insert"), this);
  button_add->setEnabled(false);
  button_cancel = new QPushButton(QStringLiteral("Cancel"), this);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(button_add);
  buttons->addWidget(button_cancel);
  auto* columns = new QHBoxLayout;
  columns->addWidget(listBox1);
  columns->addWidget(details);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addLayout(columns);
  layout->addLayout(buttons);

  connect(listBox1, &QListWidget::itemSelectionChanged, this,
          [this] { runGuarded([this] { listBox1_SelectedIndexChanged(); }); });
  connect(listBox1, &QListWidget::itemDoubleClicked, this,
          [this] { runGuarded([this] { button_add_Click(); }); });
  connect(button_add, &QPushButton::clicked, this,
          [this] { runGuarded([this] { button_add_Click(); }); });
  connect(button_cancel, &QPushButton::clicked, this,
          [this] { runGuarded([this] { button_cancel_Click(); }); });
  // The list opens with a current entry that is not chosen yet; a key moves from
  // there as from a chosen one, and Enter inserts it.
  listBox1->installEventFilter(this);
  // The dialog's size is frozen here from its layout, so this comes after the widgets and their
  // minimum sizes are set.
  makeFixedDialog(*this);
  listBox1->clearSelection();
  listBox1->setCurrentRow(-1);
}

Stavlo_ItemList::~Stavlo_ItemList() = default;

void Stavlo_ItemList::listBox1_SelectedIndexChanged() {
  richTextBox_details->clear();
  const int row = listBox1->currentRow();
  // The current row can differ from the selected one, so both are checked. Without a chosen row
  // the details stay empty.
  if (!listBox1->currentItem() || !listBox1->currentItem()->isSelected() || row < 0 ||
      static_cast<std::size_t>(row) >= samples_.size()) {
    return;
  }
  richTextBox_details->setPlainText(QString::fromStdString(samples_[row]->get_Description()));
  button_add->setEnabled(true);
}

void Stavlo_ItemList::button_add_Click() {
  const auto selected = listBox1->selectedItems();
  if (selected.isEmpty()) return;
  const int row = listBox1->row(selected.front());
  const auto catalogue = itemCatalogue();
  if (row < 0 || static_cast<std::size_t>(row) >= catalogue.size()) return;
  // The dialog is accepted after the insert has succeeded: if the insert throws, runGuarded
  // catches it and the picker stays open.
  insertCatalogueItem(*m_TestProgram, catalogue[static_cast<std::size_t>(row)], position_);
  accept();
}

void Stavlo_ItemList::button_cancel_Click() {
  // The flag is raised before the dialog ends, so whatever reacts to its closing already finds it
  // set.
  m_TestProgram->m_UpdateStatus = true;
  reject();
}

bool Stavlo_ItemList::eventFilter(QObject* watched, QEvent* event) {
  if (watched != listBox1 || event->type() != QEvent::KeyPress) {
    return QDialog::eventFilter(watched, event);
  }
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  const bool moves = key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Up ||
                     key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
  QListWidgetItem* current = listBox1->currentItem();
  // With row 0 current but not chosen, Down first selects row 0 and then lets the list move on to
  // row 1, while Enter selects row 0 and inserts it. Selecting also runs the selection handler,
  // which fills the details and enables Insert.
  if ((enter || moves) && current != nullptr && listBox1->selectedItems().isEmpty()) {
    current->setSelected(true);
  }
  if (enter) {
    runGuarded([this] { button_add_Click(); });
    // Enter stops here; passed on, it could also press the dialog's default button.
    return true;
  }
  return false;
}

void Stavlo_ItemList::keyPressEvent(QKeyEvent* event) {
  // QDialog would only reject on Esc; going through the Cancel handler also sets the program's
  // update flag.
  if (event->key() == Qt::Key_Escape) {
    runGuarded([this] { button_cancel_Click(); });
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace LumivaneGUI
