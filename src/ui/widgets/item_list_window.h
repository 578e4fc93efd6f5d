#pragma once
// The item picker the editor's Insert Item opens beside it: one sample of every item
// the catalogue offers, its description, and Insert, which puts a new item of the
// chosen kind into the edited program before the position the editor handed over.

#include <QDialog>
#include <cstdint>
#include <memory>
#include <vector>

class QKeyEvent;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace testprogram {
class TestProgram;
namespace testitem {
class TestItem;
}
}  // namespace testprogram

namespace LumivaneGUI {

class Stavlo_ItemList : public QDialog {
  Q_OBJECT

 public:
  explicit Stavlo_ItemList(testprogram::TestProgram& program, QWidget* parent = nullptr);
  ~Stavlo_ItemList() override;

  void setPosition(std::int32_t position) { position_ = position; }
  std::int32_t position() const { return position_; }
  testprogram::TestProgram* program() const { return m_TestProgram; }

  void listBox1_SelectedIndexChanged();
  // Insert, and a double-click on the list.
  void button_add_Click();
  // Cancel, and Esc: the editor shows the program afresh.
  void button_cancel_Click();

  QListWidget* listBox1 = nullptr;
  QTextEdit* richTextBox_details = nullptr;
  QPushButton* button_add = nullptr;
  QPushButton* button_cancel = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The list's keys: see the constructor.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  testprogram::TestProgram* m_TestProgram;
  std::vector<std::shared_ptr<testprogram::testitem::TestItem>> samples_;
  // Any insert position is taken as it comes: a program may hold more than a hundred
  // items.
  std::int32_t position_ = 0;
};

}  // namespace LumivaneGUI
