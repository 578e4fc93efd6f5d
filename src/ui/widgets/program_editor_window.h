#pragma once
// The test-program editor window the Configuration button opens: a thin shell over
// ProgramEditor, which holds the program, the selection, the detail rows and the file
// operations. The window shows that state after every click and edit, and hands the
// editor its dialogs (the password prompt, the file choosers and the message boxes).

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "ui/core/program_editor.h"

class QCloseEvent;
class QEvent;
class QResizeEvent;
class QShowEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace lv_device {
class LumivaneDevice;
}

namespace LumivaneGUI {

class Stavlo_ItemList;

class Stavlo_Params : public QWidget {
  Q_OBJECT

 public:
  // `dialogs` replaces the window's own dialogs (tests); null uses them.
  explicit Stavlo_Params(lv_device::LumivaneDevice& device, EditorDialogs* dialogs = nullptr,
                         QWidget* parent = nullptr);
  ~Stavlo_Params() override;

  void Preset(const std::string& fileName);
  ProgramEditor& editor() { return *editor_; }

  // ---- handlers ----
  void button_addItem_Click();
  void button_delItem_Click();
  void button_moveUp_Click();
  void button_moveDown_Click();
  void button_new_Click();
  void button_open_Click();
  void button_save_Click();
  void button_saveas_Click();
  void button_Update_Click();
  void listView1_SelectedIndexChanged();
  void Stavlo_Params_Activated();

  // The grid of the shown item, or null when the edit area is empty.
  QTableWidget* grid() const;
  // The picker while it is open.
  Stavlo_ItemList* itemList() const;

  // ---- controls ----
  QLabel* label_prog_name = nullptr;
  QLineEdit* textBox_FileName = nullptr;
  QGroupBox* groupBox1 = nullptr;
  QTreeWidget* listView1 = nullptr;
  QPushButton* button_addItem = nullptr;
  QPushButton* button_delItem = nullptr;
  QPushButton* button_moveUp = nullptr;
  QPushButton* button_moveDown = nullptr;
  QGroupBox* groupBox2 = nullptr;
  QTabWidget* tabControl1 = nullptr;
  QLabel* label_RowError = nullptr;
  QPushButton* button_Update = nullptr;
  QPushButton* button_new = nullptr;
  QPushButton* button_open = nullptr;
  QPushButton* button_save = nullptr;
  QPushButton* button_saveas = nullptr;

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Wherever the window was put, it opens inside the screen.
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class WindowDialogs;

  void buildControls();
  void fitListColumns();
  void connectControls();
  // Shows the editor's state: list, selection, name, buttons and edit area.
  void render();
  void renderButtons();
  void renderSheet();
  void renderRow(int row);
  void orderTabs(QWidget* grid);
  void fileOperation(QPushButton* button, void (ProgramEditor::*operation)());
  void closeStalePicker();
  void gridCellChanged(int row, int column);
  void gridCellDoubleClicked(int row, int column);

  std::unique_ptr<WindowDialogs> ownDialogs_;
  std::unique_ptr<ProgramEditor> editor_;
  QPointer<Stavlo_ItemList> Stavlo_ItemList_wnd;
  bool rendering_ = false;
};

}  // namespace LumivaneGUI
