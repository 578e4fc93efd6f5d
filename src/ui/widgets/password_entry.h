#pragma once
// The Change Password dialog: a thin window over PasswordChangeRules. Ok stays open
// until the old password and two equal eight-character new passwords are given.

#include <QDialog>
#include <QString>
#include <functional>

#include "ui/core/password_change_rules.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace LumivaneGUI {

class PasswordEntry : public QDialog {
  Q_OBJECT

 public:
  explicit PasswordEntry(QWidget* parent = nullptr);

  void setOldPassword(const QString& oldPassword);
  // The new password after OK, empty after Cancel.
  QString getPasswordText() const;

  // Shows a failure message; an error box captioned "FAIL" unless replaced (tests).
  std::function<void(const QString& message)> showFailure;

  QLineEdit* textBox_OldPassword = nullptr;
  QLineEdit* textBox_NewPassword = nullptr;
  QLineEdit* textBox_ConfirmPassword = nullptr;
  QLabel* label_Hint = nullptr;
  QPushButton* button_ok = nullptr;
  QPushButton* button_cancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void onOk();
  void onCancel();
  void focusAfterFailure(QLineEdit& box);

  PasswordChangeRules rules_;
};

}  // namespace LumivaneGUI
