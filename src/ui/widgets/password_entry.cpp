#include "ui/widgets/password_entry.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/dialog_placement.h"
#include "ui/widgets/qt_text.h"

namespace LumivaneGUI {
namespace {

QLineEdit* passwordBox(QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setEchoMode(QLineEdit::Password);
  // The box stops taking characters at the required length, so an entry can be too short but not
  // too long by typing.
  box->setMaxLength(static_cast<int>(PasswordChangeRules::kPasswordLength));
  box->setAlignment(Qt::AlignHCenter);
  box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // '*'
  return box;
}

}  // namespace

PasswordEntry::PasswordEntry(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Change Password"));
  textBox_OldPassword = passwordBox(this);
  textBox_NewPassword = passwordBox(this);
  textBox_ConfirmPassword = passwordBox(this);
  label_Hint = new QLabel(QStringLiteral("* Match 8 characters *"), this);
  label_Hint->setStyleSheet(QStringLiteral("color: red;"));
  button_ok = new QPushButton(QStringLiteral("Ok"), this);
  // Enter in any of the three boxes presses Ok.
  button_ok->setDefault(true);
  button_cancel = new QPushButton(QStringLiteral("Cancel"), this);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Old Password :"), textBox_OldPassword);
  form->addRow(QStringLiteral("New Password :"), textBox_NewPassword);
  form->addRow(QStringLiteral("Confirm New Password :"), textBox_ConfirmPassword);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(button_ok);
  buttons->addWidget(button_cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(label_Hint, 0, Qt::AlignHCenter);
  layout->addLayout(buttons);

  showFailure = [this](const QString& message) {
    QMessageBox::critical(this, q(PasswordChangeRules::kFailCaption), message);
  };
  connect(button_ok, &QPushButton::clicked, this, &PasswordEntry::onOk);
  // Esc reaches QDialog::reject, which the Cancel path handles as well.
  connect(button_cancel, &QPushButton::clicked, this, &PasswordEntry::onCancel);
  // Cancel arrives here too, because onCancel calls reject() after its own rules_.cancel(); that
  // call therefore runs twice and must bear repeating.
  connect(this, &QDialog::rejected, this, [this] { rules_.cancel(); });
  makeFixedDialog(*this);
}

void PasswordEntry::setOldPassword(const QString& oldPassword) {
  rules_.setOldPassword(oldPassword.toStdString());
}

QString PasswordEntry::getPasswordText() const { return q(rules_.enteredPassword()); }

void PasswordEntry::onOk() {
  const auto outcome =
      rules_.ok(textBox_OldPassword->text().toStdString(), textBox_NewPassword->text().toStdString(),
                textBox_ConfirmPassword->text().toStdString());
  switch (outcome) {
    case PasswordChangeOutcome::Accepted:
      accept();
      return;
    case PasswordChangeOutcome::EntryPasswordWrong:
      if (showFailure) showFailure(q(PasswordChangeRules::kEntryPasswordWrong));
      textBox_NewPassword->clear();
      textBox_ConfirmPassword->clear();
      focusAfterFailure(*textBox_NewPassword);
      return;
    case PasswordChangeOutcome::OldPasswordWrong:
      if (showFailure) showFailure(q(PasswordChangeRules::kOldPasswordWrong));
      textBox_OldPassword->clear();
      focusAfterFailure(*textBox_OldPassword);
      return;
  }
}

void PasswordEntry::focusAfterFailure(QLineEdit& box) {
  // The failure box took the dialog's activation with it: the box given the focus
  // of a window that is not active again would take no typing.
  activateWindow();
  box.setFocus(Qt::OtherFocusReason);
}

void PasswordEntry::onCancel() {
  rules_.cancel();
  reject();
}

void PasswordEntry::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  centreOnScreen(*this);
  // Focus is set at each showing, so a reopened dialog also starts at the old password.
  textBox_OldPassword->setFocus();
}

}  // namespace LumivaneGUI
