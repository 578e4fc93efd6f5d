#include "ui/widgets/program_editor_window.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>
#include <QColor>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <functional>
#include <vector>

#include "engine_core/test_item.h"
#include "engine/program/item_factory.h"
#include "engine/program/test_program.h"
#include "platform/ui_services.h"
#include "ui/core/item_catalogue.h"
#include "ui/widgets/caption_fit.h"
#include "ui/widgets/dialog_placement.h"
#include "ui/widgets/guarded_slot.h"
#include "ui/widgets/item_list_window.h"
#include "ui/widgets/password_form.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/qt_ui_services.h"

namespace LumivaneGUI {
namespace {

// With no operator to see a window (no display), a dialog counts as cancelled, as
// the station's message boxes then take their default answer.
bool interactive() {
  // A UI service of another type than QtUiServices gives null here and counts as having no
  // operator.
  const auto* qt = dynamic_cast<const QtUiServices*>(&platform::ui());
  return qt != nullptr && qt->interactive();
}

// Qt's file dialogs answer a cancel with an empty string, which becomes "no choice" for the
// editor.
std::optional<std::string> chosenName(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

// Keeps an edit of a row open while its text is one the row refuses, and shows why.
class RowValidator final : public QValidator {
 public:
  // The editor is held by reference and must outlive the validator. The label is watched through a
  // QPointer, which turns null if the label is destroyed first.
  RowValidator(const ProgramEditor& editor, int row, QLabel* errorLabel, QObject* parent)
      : QValidator(parent), editor_(editor), row_(row), errorLabel_(errorLabel) {}

  State validate(QString& input, int& /*pos*/) const override {
    const auto refused = editor_.refusedEdit(static_cast<std::size_t>(row_), input.toStdString());
    if (errorLabel_) errorLabel_->setText(refused ? q(*refused) : QString());
    // Intermediate, not Invalid: QLineEdit drops a keystroke that would make the text Invalid. If
    // a row took only 10 and above, the "1" on the way to "15" could then never be typed. Enter
    // does not commit an Intermediate text.
    return refused ? Intermediate : Acceptable;
  }

 private:
  const ProgramEditor& editor_;
  int row_;
  QPointer<QLabel> errorLabel_;
};

// Gives each cell editor a validator tied to its own row, so a refused text is caught while it is
// typed, before the cell changes.
class RowValueDelegate final : public QStyledItemDelegate {
 public:
  RowValueDelegate(const ProgramEditor& editor, QLabel* errorLabel, QObject* parent)
      : QStyledItemDelegate(parent), editor_(editor), errorLabel_(errorLabel) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                        const QModelIndex& index) const override {
    auto* edit = new QLineEdit(parent);
    // The table row serves directly as the sheet's row index, which holds because the table is
    // never sorted. The validator is a child of the line edit and goes with it.
    edit->setValidator(new RowValidator(editor_, index.row(), errorLabel_, edit));
    return edit;
  }

 private:
  const ProgramEditor& editor_;
  QPointer<QLabel> errorLabel_;
};

// Unscoped, so the names work as plain column numbers. The order must match the header labels and
// the texts array in renderSheet.
enum Column { kName = 0, kValue = 1, kMin = 2, kMax = 3 };

// The detail rows' grid. On a file row a click on the selected cell is the first
// half of the double-click that opens the row's chooser, so it starts no edit of its
// own: otherwise that edit opens behind the chooser, stays open after it and takes
// the next double-click. Typing still edits a file row.
class RowGrid final : public QTableWidget {
 public:
  RowGrid(int rows, int columns, std::function<bool(int row)> choosesFile, QWidget* parent)
      : QTableWidget(rows, columns, parent), choosesFile_(std::move(choosesFile)) {}

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
    if ((trigger == SelectedClicked || trigger == DoubleClicked) && index.isValid() &&
        choosesFile_(index.row())) {
      return false;
    }
    return QTableWidget::edit(index, trigger, event);
  }

 private:
  std::function<bool(int row)> choosesFile_;
};

}  // namespace

class Stavlo_Params::WindowDialogs final : public EditorDialogs {
 public:
  explicit WindowDialogs(Stavlo_Params& window) : window_(window) {}

  std::optional<std::string> askPassword() override {
    if (!interactive()) return std::nullopt;
    PasswordForm form(&window_);
    form.setTitle(QStringLiteral("Enter PASSWORD ..."), 8);
    // The result of exec() is not needed: the form's optional is filled only by Ok.
    form.exec();
    const auto typed = form.getPasswordText();
    // One byte a character, as the station password is kept.
    if (!typed) return std::nullopt;
    // toStdString on the QString itself would give UTF-8, where "é" takes two bytes; Latin-1 gives
    // the single byte 0xE9, so eight such characters stay eight bytes.
    return typed->toLatin1().toStdString();
  }

  std::optional<std::string> chooseProgramToOpen(const FileDialogSpec& spec,
                                                 const std::string& folder) override {
    if (!interactive()) return std::nullopt;
    return chosenName(QFileDialog::getOpenFileName(&window_, q(spec.title), q(folder),
                                                   q(qtFileFilter(spec.filter))));
  }

  std::optional<std::string> chooseProgramToSave(const FileDialogSpec& spec,
                                                 const std::string& folder) override {
    if (!interactive()) return std::nullopt;
    QFileDialog dialog(&window_, q(spec.title), q(folder), q(qtFileFilter(spec.filter)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("encp"));
    // The editor asks itself about the file it will really replace, the .encp form.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return chosenName(dialog.selectedFiles().value(0));
  }

  std::optional<std::string> chooseItemFile(const FileDialogSpec& spec,
                                            const std::string& folder) override {
    if (!interactive()) return std::nullopt;
    return chosenName(QFileDialog::getOpenFileName(&window_, q(spec.title), q(folder),
                                                   q(qtFileFilter(spec.filter))));
  }

  // The editor's boxes are its own: a window manager keeps them above the editor,
  // not above the main window, and the editor is in front again after the answer.
  void message(std::string_view text, std::string_view caption) override {
    if (auto* qt = dynamic_cast<QtUiServices*>(&platform::ui())) {
      qt->messageFor(window_, text, caption);
    } else {
      platform::ui().message(text, caption);
    }
  }

  bool question(std::string_view text, std::string_view caption,
                DefaultAnswer byDefault) override {
    if (auto* qt = dynamic_cast<QtUiServices*>(&platform::ui())) {
      return qt->questionFor(window_, text, caption, byDefault == DefaultAnswer::No);
    }
    return platform::ui().question(text, caption);
  }

  void bringToFront() override {
    window_.raise();
    window_.activateWindow();
  }

 private:
  Stavlo_Params& window_;
};

Stavlo_Params::Stavlo_Params(lv_device::LumivaneDevice& device, EditorDialogs* dialogs,
                             QWidget* parent)
    : QWidget(parent) {
  if (dialogs == nullptr) {
    // Made before the editor, which is given a reference to it. Dialogs passed in by the caller
    // stay the caller's to keep alive and delete.
    ownDialogs_ = std::make_unique<WindowDialogs>(*this);
    dialogs = ownDialogs_.get();
  }
  editor_ = std::make_unique<ProgramEditor>(device, *dialogs);
  buildControls();
  connectControls();
  // Last, because it writes to the controls built above and sets the first enabled states.
  render();
}

Stavlo_Params::~Stavlo_Params() = default;

void Stavlo_Params::buildControls() {
  setWindowTitle(QStringLiteral("Stavlo_Params"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::CustomizeWindowHint);

  label_prog_name = new QLabel(QStringLiteral("Program File:"), this);
  textBox_FileName = new QLineEdit(this);

  groupBox1 = new QGroupBox(QStringLiteral("1. Define"), this);
  listView1 = new QTreeWidget(groupBox1);
  listView1->setColumnCount(3);
  listView1->setHeaderLabels(
      {QStringLiteral("Position"), QStringLiteral("Type"), QStringLiteral("Name")});
  listView1->setRootIsDecorated(false);
  listView1->setSelectionMode(QAbstractItemView::SingleSelection);
  listView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  listView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listView1->setSortingEnabled(false);
  listView1->setMinimumSize(440, 380);
  fitListColumns();
  button_addItem = new QPushButton(QStringLiteral("Insert Item"), groupBox1);
  button_delItem = new QPushButton(QStringLiteral("Delete Item"), groupBox1);
  button_moveUp = new QPushButton(QStringLiteral("Move Up"), groupBox1);
  button_moveDown = new QPushButton(QStringLiteral("Move Down"), groupBox1);
  auto* listButtons = new QHBoxLayout;
  for (QPushButton* b : {button_addItem, button_delItem, button_moveUp, button_moveDown}) {
    listButtons->addWidget(b);
  }
  auto* defineLayout = new QVBoxLayout(groupBox1);
  defineLayout->addWidget(listView1);
  defineLayout->addLayout(listButtons);

  groupBox2 = new QGroupBox(QStringLiteral("2. Edit"), this);
  tabControl1 = new QTabWidget(groupBox2);
  tabControl1->setMinimumSize(520, 380);
  label_RowError = new QLabel(groupBox2);
  label_RowError->setStyleSheet(QStringLiteral("color: red;"));
  button_Update = new QPushButton(QStringLiteral("UPDATE"), groupBox2);
  auto* editButtons = new QHBoxLayout;
  editButtons->addWidget(label_RowError, 1);
  editButtons->addWidget(button_Update);
  auto* editLayout = new QVBoxLayout(groupBox2);
  editLayout->addWidget(tabControl1);
  editLayout->addLayout(editButtons);

  button_new = new QPushButton(QStringLiteral("NEW"), this);
  button_open = new QPushButton(QStringLiteral("OPEN"), this);
  button_save = new QPushButton(QStringLiteral("SAVE"), this);
  button_saveas = new QPushButton(QStringLiteral("SAVE AS"), this);

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(label_prog_name);
  nameRow->addWidget(textBox_FileName, 1);
  auto* areas = new QHBoxLayout;
  areas->addWidget(groupBox1);
  areas->addWidget(groupBox2, 1);
  auto* fileButtons = new QHBoxLayout;
  fileButtons->addStretch();
  for (QPushButton* b : {button_new, button_open, button_save, button_saveas}) {
    fileButtons->addWidget(b);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(nameRow);
  layout->addLayout(areas, 1);
  layout->addLayout(fileButtons);
}

void Stavlo_Params::fitListColumns() {
  // The list's widths, or wider where a header or a kind or sub-type name of the
  // catalogue needs it. Measured once: the list then neither scrolls sideways nor
  // grows the window as items come and go.
  const QFontMetrics metrics(listView1->font());
  const int margin = listView1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                     listView1) + 1;
  int kinds = 0;
  int names = 0;
  for (const auto& entry : itemCatalogue()) {
    const QString kind = q(testprogram::canonicalTestType(entry.kind));
    kinds = std::max(kinds, metrics.horizontalAdvance(kind));
    names = std::max(names, metrics.horizontalAdvance(q(entry.subTypeName)));
  }
  const int texts[] = {metrics.horizontalAdvance(QStringLiteral("000")), kinds, names};
  const int widths[] = {50, 120, 250};
  int total = 0;
  for (int c = 0; c < 3; ++c) {
    const int wanted = std::max({widths[c], texts[c] + 2 * margin,
                                 listView1->header()->sectionSizeHint(c)});
    listView1->setColumnWidth(c, wanted);
    total += wanted;
  }
  listView1->setMinimumWidth(std::max(440, total + 2 * listView1->frameWidth() +
                                               listView1->verticalScrollBar()->sizeHint().width()));
}

void Stavlo_Params::connectControls() {
  // The shared way to wire a button, so that each handler runs inside runGuarded. The outer lambda
  // captures the handler by value because it is called long after connectControls has returned.
  const auto onClick = [this](QPushButton* button, void (Stavlo_Params::*handler)()) {
    connect(button, &QPushButton::clicked, this,
            [this, handler] { runGuarded([&] { (this->*handler)(); }); });
  };
  onClick(button_addItem, &Stavlo_Params::button_addItem_Click);
  onClick(button_delItem, &Stavlo_Params::button_delItem_Click);
  onClick(button_moveUp, &Stavlo_Params::button_moveUp_Click);
  onClick(button_moveDown, &Stavlo_Params::button_moveDown_Click);
  onClick(button_new, &Stavlo_Params::button_new_Click);
  onClick(button_open, &Stavlo_Params::button_open_Click);
  onClick(button_save, &Stavlo_Params::button_save_Click);
  onClick(button_saveas, &Stavlo_Params::button_saveas_Click);
  onClick(button_Update, &Stavlo_Params::button_Update_Click);
  connect(listView1, &QTreeWidget::itemSelectionChanged, this, [this] {
    // render() changes the selection itself; without this test that would come back as a choice by
    // the operator and start another render.
    if (!rendering_) runGuarded([this] { listView1_SelectedIndexChanged(); });
  });
  connect(textBox_FileName, &QLineEdit::textChanged, this, [this](const QString& text) {
    // textChanged also fires for setText, so the name written by render() must be kept from going
    // back to the editor.
    if (!rendering_) editor_->setNameBox(text.toStdString());
  });
}

void Stavlo_Params::Preset(const std::string& fileName) {
  editor_->Preset(fileName);
  // After the editor's Preset, since a picker is stale only when compared with the program the
  // editor holds now.
  closeStalePicker();
  render();
}

// ---- showing the editor's state -------------------------------------------------------

void Stavlo_Params::render() {
  rendering_ = true;
  const auto items = editor_->program().getTestList();
  bool same = listView1->topLevelItemCount() == static_cast<int>(items.size());
  for (int i = 0; same && i < listView1->topLevelItemCount(); ++i) {
    const auto* row = listView1->topLevelItem(i);
    const auto& item = items[static_cast<std::size_t>(i)];
    same = row->text(0) == QString::number(item->get_Position()) &&
           row->text(1) == q(item->getXmlTestType()) && row->text(2) == q(item->getXmlTestName());
  }
  if (!same) {
    listView1->clear();
    for (const auto& item : items) {
      auto* row = new QTreeWidgetItem(listView1, {QString::number(item->get_Position()),
                                                  q(item->getXmlTestType()),
                                                  q(item->getXmlTestName())});
      // A name from a program made elsewhere may be longer than any the catalogue has.
      row->setToolTip(2, row->text(2));
    }
  }
  const auto selected = editor_->selectedRow();
  if (selected && *selected < listView1->topLevelItemCount()) {
    listView1->setCurrentItem(listView1->topLevelItem(*selected));
  } else {
    listView1->clearSelection();
    listView1->setCurrentItem(nullptr);
  }
  if (textBox_FileName->text() != q(editor_->nameBox())) {
    textBox_FileName->setText(q(editor_->nameBox()));
  }
  renderButtons();
  renderSheet();
  rendering_ = false;
}

// Insert Item is not set here and stays enabled. For the file buttons this also undoes the
// disabling done in fileOperation.
void Stavlo_Params::renderButtons() {
  button_delItem->setEnabled(editor_->deleteEnabled());
  button_moveUp->setEnabled(editor_->moveEnabled());
  button_moveDown->setEnabled(editor_->moveEnabled());
  button_Update->setEnabled(editor_->updateEnabled());
  button_new->setEnabled(editor_->newEnabled());
  button_open->setEnabled(editor_->openEnabled());
  button_save->setEnabled(editor_->saveEnabled());
  button_saveas->setEnabled(editor_->saveAsEnabled());
}

Stavlo_ItemList* Stavlo_Params::itemList() const { return Stavlo_ItemList_wnd.data(); }

// Looks the table up in the first tab, the only one renderSheet adds. Null while no sheet is
// shown, so callers have to test it.
QTableWidget* Stavlo_Params::grid() const {
  return tabControl1->count() > 0 ? tabControl1->widget(0)->findChild<QTableWidget*>() : nullptr;
}

void Stavlo_Params::renderSheet() {
  label_RowError->clear();
  while (tabControl1->count() > 0) {
    QWidget* page = tabControl1->widget(0);
    tabControl1->removeTab(0);
    page->deleteLater();
  }
  const ItemDetailSheet* sheet = editor_->sheet();
  if (sheet == nullptr) return;

  auto* page = new QWidget;
  page->setObjectName(q(sheet->title()));
  auto* table = new RowGrid(
      static_cast<int>(sheet->rows().size()), 4,
      [this](int row) {
        const ItemDetailSheet* shown = editor_->sheet();
        return shown != nullptr && row >= 0 && shown->fileDialog(static_cast<std::size_t>(row));
      },
      page);
  table->setObjectName(QStringLiteral("DGV0"));
  table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"),
                                    QStringLiteral("Min."), QStringLiteral("Max.")});
  table->setColumnWidth(kName, 180);
  table->setColumnWidth(kValue, 180);
  // Labels carry their legends ("TestType (0:Frame With Cross 1:Frame Only ...)"):
  // they wrap within the column, and the row grows to hold them.
  table->setWordWrap(true);
  table->horizontalHeader()->setSectionsClickable(false);
  table->setSortingEnabled(false);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                         QAbstractItemView::SelectedClicked);
  // Tab leaves the grid for UPDATE and the file buttons; the arrow keys move
  // between its cells.
  table->setTabKeyNavigation(false);
  table->setAlternatingRowColors(true);
  QPalette palette = table->palette();
  palette.setColor(QPalette::Base, QColor(0xD3, 0xD3, 0xD3));
  palette.setColor(QPalette::AlternateBase, QColor(0xA9, 0xA9, 0xA9));
  table->setPalette(palette);
  table->setItemDelegateForColumn(kValue, new RowValueDelegate(*editor_, label_RowError, table));
  for (int r = 0; r < table->rowCount(); ++r) {
    const DetailRow& row = sheet->rows()[static_cast<std::size_t>(r)];
    const QString texts[4] = {q(row.label), q(row.value), q(row.min), q(row.max)};
    for (int c = 0; c < 4; ++c) {
      auto* cell = new QTableWidgetItem(texts[c]);
      if (c != kValue) cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
      // A file name has no blank to wrap at.
      if (c == kName || c == kValue) showWholeTextOnHover(*cell);
      table->setItem(r, c, cell);
    }
  }
  // Bounds such as FFFFFFFF and -100.00 shown whole.
  widenColumnToContents(*table, *table->horizontalHeader(), kMin, 60);
  widenColumnToContents(*table, *table->horizontalHeader(), kMax, 60);
  table->resizeRowsToContents();
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->addWidget(table);
  tabControl1->addTab(page, q(sheet->title()));
  tabControl1->setCurrentIndex(0);
  orderTabs(table);

  connect(table, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (!rendering_) runGuarded([&] { gridCellChanged(row, column); });
  });
  connect(table, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    runGuarded([&] { gridCellDoubleClicked(row, column); });
  });
  connect(table->itemDelegateForColumn(kValue), &QAbstractItemDelegate::closeEditor,
          label_RowError, &QLabel::clear);
}

void Stavlo_Params::orderTabs(QWidget* grid) {
  // The keyboard goes through the window as it reads: the name, the list and its
  // buttons, the item's grid, UPDATE, then the file buttons. A grid made anew would
  // otherwise come last, after SAVE AS.
  std::vector<QWidget*> chain{textBox_FileName, listView1,       button_addItem, button_delItem,
                              button_moveUp,    button_moveDown, tabControl1};
  if (grid != nullptr) chain.push_back(grid);
  chain.insert(chain.end(), {button_Update, button_new, button_open, button_save, button_saveas});
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void Stavlo_Params::renderRow(int row) {
  QTableWidget* table = grid();
  const ItemDetailSheet* sheet = editor_->sheet();
  if (table == nullptr || sheet == nullptr || row < 0 ||
      row >= static_cast<int>(sheet->rows().size())) {
    return;
  }
  rendering_ = true;
  QTableWidgetItem* cell = table->item(row, kValue);
  cell->setText(q(sheet->rows()[static_cast<std::size_t>(row)].value));
  showWholeTextOnHover(*cell);
  table->resizeRowToContents(row);
  rendering_ = false;
}

void Stavlo_Params::gridCellChanged(int row, int column) {
  if (column != kValue || grid() == nullptr) return;
  editor_->editEnded(static_cast<std::size_t>(row), grid()->item(row, kValue)->text().toStdString());
  // The cell shows what the sheet holds after the edit, which need not be the text as typed.
  renderRow(row);
  renderButtons();
}

void Stavlo_Params::gridCellDoubleClicked(int row, int column) {
  const ItemDetailSheet* sheet = editor_->sheet();
  if (sheet == nullptr || row < 0) return;
  // On a row with a file dialog a double click in any column opens it; on other rows only the
  // Value column reacts, by starting an edit.
  if (sheet->fileDialog(static_cast<std::size_t>(row))) {
    editor_->rowDoubleClicked(static_cast<std::size_t>(row));
    renderRow(row);
    renderButtons();
  } else if (column == kValue && grid() != nullptr) {
    grid()->editItem(grid()->item(row, kValue));
  }
}

// ---- handlers ----------------------------------------------------------------------

void Stavlo_Params::button_addItem_Click() {
  const auto position = editor_->beginInsert();
  if (!position) return;
  closeStalePicker();
  if (!Stavlo_ItemList_wnd) {
    auto* picker = new Stavlo_ItemList(editor_->program(), this);
    connect(picker, &QDialog::finished, this, [this, picker] {
      // Closed for good: the next Insert Item makes a new one.
      if (Stavlo_ItemList_wnd == picker) Stavlo_ItemList_wnd = nullptr;
      picker->deleteLater();
      runGuarded([this] { Stavlo_Params_Activated(); });
    });
    Stavlo_ItemList_wnd = picker;
  }
  Stavlo_ItemList_wnd->setPosition(*position);
  placeBeside(*Stavlo_ItemList_wnd, *this);
  Stavlo_ItemList_wnd->show();
  // Once shown, its frame is known: placed again with it.
  placeBeside(*Stavlo_ItemList_wnd, *this);
  Stavlo_ItemList_wnd->raise();
  Stavlo_ItemList_wnd->activateWindow();
}

void Stavlo_Params::closeStalePicker() {
  // A picker left open for a program that NEW or OPEN has replaced would insert
  // into nothing: it closes with its program.
  if (Stavlo_ItemList_wnd && Stavlo_ItemList_wnd->program() != &editor_->program()) {
    Stavlo_ItemList_wnd->close();
  }
}

// Like the move and UPDATE handlers, it redraws whatever the editor holds afterwards, so no branch
// is needed for an operation that changed nothing.
void Stavlo_Params::button_delItem_Click() {
  editor_->deleteItem();
  render();
}

void Stavlo_Params::button_moveUp_Click() {
  editor_->moveUp();
  render();
}

void Stavlo_Params::button_moveDown_Click() {
  editor_->moveDown();
  render();
}

void Stavlo_Params::button_Update_Click() {
  editor_->update();
  render();
}

void Stavlo_Params::fileOperation(QPushButton* button, void (ProgramEditor::*operation)()) {
  // Disabled while the operation runs. It is not enabled again here: render() sets it from the
  // editor's state, after a cancelled operation too.
  button->setEnabled(false);
  (editor_.get()->*operation)();
  closeStalePicker();
  render();
}

void Stavlo_Params::button_new_Click() { fileOperation(button_new, &ProgramEditor::newProgram); }
void Stavlo_Params::button_open_Click() { fileOperation(button_open, &ProgramEditor::openProgram); }
void Stavlo_Params::button_save_Click() { fileOperation(button_save, &ProgramEditor::save); }
void Stavlo_Params::button_saveas_Click() {
  fileOperation(button_saveas, &ProgramEditor::saveAs);
}

void Stavlo_Params::listView1_SelectedIndexChanged() {
  const auto rows = listView1->selectedItems();
  std::optional<std::int32_t> row;
  // Choosing the third row passes 2; an empty selection passes no row.
  if (!rows.isEmpty()) row = listView1->indexOfTopLevelItem(rows.front());
  editor_->selectionChanged(row);
  render();
}

void Stavlo_Params::Stavlo_Params_Activated() {
  // Only a change the picker made is shown afresh: an edit under way in the grid
  // survives the window losing and regaining the focus.
  if (editor_->activated()) render();
}

void Stavlo_Params::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // ActivationChange comes both when the window gains and when it loses activation;
  // isActiveWindow() keeps only the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    runGuarded([this] { Stavlo_Params_Activated(); });
  }
}

void Stavlo_Params::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  keepInside(*this, availableAreaFor(*this));
  // The first keys typed choose an item, not rename the program.
  listView1->setFocus(Qt::OtherFocusReason);
}

void Stavlo_Params::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Grown by its own layout while shown: still inside the screen.
  if (isVisible() && !event->spontaneous()) keepInside(*this, availableAreaFor(*this));
}

void Stavlo_Params::closeEvent(QCloseEvent* event) {
  // Asked before anything is touched, so a refused close leaves the window and its picker as they
  // were.
  if (!editor_->mayClose()) {
    event->ignore();
    return;
  }
  // Before closed(), because the picker's finished slot still calls the editor's activated().
  if (Stavlo_ItemList_wnd) Stavlo_ItemList_wnd->close();
  editor_->closed();
  event->accept();
}

}  // namespace LumivaneGUI
