/*
 * Asks for one password under a prompt the caller sets, and copies the text into m_EnteredPassword
 * only when Ok is clicked. The caller runs setTitle before showing the dialog and reads the
 * optional afterwards.
 */
#include "ui/widgets/password_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/dialog_placement.h"

namespace LumivaneGUI {

PasswordForm::PasswordForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Password"));
  label_Prompt = new QLabel(this);
  textBox_Password = new QLineEdit(this);
  textBox_Password->setEchoMode(QLineEdit::Password);
  button_ok = new QPushButton(QStringLiteral("Ok"), this);
  button_ok->setDefault(true);
  button_ok->setAutoDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_Prompt);
  layout->addWidget(textBox_Password);
  layout->addWidget(button_ok, 0, Qt::AlignHCenter);

  connect(button_ok, &QPushButton::clicked, this, [this] {
    // Ok on an empty box stores an empty string, which callers can tell from no value at all.
    m_EnteredPassword = textBox_Password->text();
    accept();
  });
  makeFixedDialog(*this);
}

void PasswordForm::setTitle(const QString& prompt, int maxLength) {
  setWindowTitle(QStringLiteral("Password"));
  label_Prompt->setText(prompt);
  // Zero or a negative limit leaves the box's present limit as it is.
  if (maxLength > 0) textBox_Password->setMaxLength(maxLength);
  // The size is fixed, so it has to be worked out again to fit the new prompt.
  setFixedSize(sizeHint());
}

void PasswordForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  centreOnScreen(*this);
  textBox_Password->setFocus();
}

}  // namespace LumivaneGUI
