#pragma once
// The password prompt. It knows no password: it hands back what the operator typed
// when Ok was pressed, and the caller compares. Closing the window cancels.

#include <QDialog>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace LumivaneGUI {

class PasswordForm : public QDialog {
  Q_OBJECT

 public:
  explicit PasswordForm(QWidget* parent = nullptr);

  // Sets the title "Password", the prompt and, when above 0, the entry's length limit.
  void setTitle(const QString& prompt, int maxLength);
  // The text typed when Ok was pressed; none when the dialog was closed otherwise.
  std::optional<QString> getPasswordText() const { return m_EnteredPassword; }

  QLabel* label_Prompt = nullptr;
  QLineEdit* textBox_Password = nullptr;
  QPushButton* button_ok = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::optional<QString> m_EnteredPassword;
};

}  // namespace LumivaneGUI
