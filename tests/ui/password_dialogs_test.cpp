#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "tests/ui/dialog_test_application.h"
#include "ui/widgets/password_entry.h"
#include "ui/widgets/password_form.h"

namespace {

using LumivaneGUI::PasswordEntry;
using LumivaneGUI::PasswordForm;

class PasswordDialogs : public ::testing::Test {
 protected:
  void SetUp() override { lv_test::dialogTestApplication(); }
};

TEST_F(PasswordDialogs, PasswordFormHandsBackWhatWasTypedUpToTheLimit) {
  PasswordForm form;
  form.setTitle(QStringLiteral("Enter PASSWORD ..."), 8);
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Password"));
  EXPECT_EQ(form.textBox_Password->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(form.getPasswordText().has_value());

  // Ten characters are typed against the limit of 8 given to setTitle, so i and j are dropped and
  // abcdefgh comes back.
  QTest::keyClicks(form.textBox_Password, QStringLiteral("abcdefghij"));
  QTest::mouseClick(form.button_ok, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  ASSERT_TRUE(form.getPasswordText().has_value());
  EXPECT_EQ(*form.getPasswordText(), QStringLiteral("abcdefgh"));
}

TEST_F(PasswordDialogs, PasswordFormClosedWithoutOkGivesNothing) {
  PasswordForm form;
  form.setTitle(QStringLiteral("Enter PASSWORD ..."), 8);
  form.show();
  QTest::keyClicks(form.textBox_Password, QStringLiteral("abc"));
  // The box holds abc at this point, but without OK the optional stays without a value.
  form.close();
  EXPECT_FALSE(form.getPasswordText().has_value());
}

TEST_F(PasswordDialogs, PasswordEntryStaysOpenUntilTheRulesAreMet) {
  PasswordEntry entry;
  QStringList messages;
  // Failures are collected in a local list, so both their wording and their number can be checked
  // after each click.
  entry.showFailure = [&](const QString& m) { messages << m; };
  entry.setOldPassword(QStringLiteral("Abcd1234"));
  entry.show();
  EXPECT_EQ(entry.windowTitle(), QStringLiteral("Change Password"));

  entry.textBox_OldPassword->setText(QStringLiteral("Abcd9999"));
  entry.textBox_NewPassword->setText(QStringLiteral("NewPass1"));
  entry.textBox_ConfirmPassword->setText(QStringLiteral("NewPass1"));
  QTest::mouseClick(entry.button_ok, Qt::LeftButton);
  EXPECT_EQ(messages, QStringList{QStringLiteral("Old password is wrong !!")});
  EXPECT_TRUE(entry.textBox_OldPassword->text().isEmpty());
  EXPECT_EQ(entry.textBox_NewPassword->text(), QStringLiteral("NewPass1"));
  EXPECT_TRUE(entry.isVisible());

  // The trailing blank does not fail the old password: the message is now about the new one, whose
  // NewPas1 has seven characters. This failure empties both new boxes, and the old one needs no
  // refill for the third attempt.
  entry.textBox_OldPassword->setText(QStringLiteral("Abcd1234 "));
  entry.textBox_NewPassword->setText(QStringLiteral("NewPas1"));
  entry.textBox_ConfirmPassword->setText(QStringLiteral("NewPas1"));
  QTest::mouseClick(entry.button_ok, Qt::LeftButton);
  EXPECT_EQ(messages.last(), QStringLiteral("Entry password is wrong !!"));
  EXPECT_TRUE(entry.textBox_NewPassword->text().isEmpty());
  EXPECT_TRUE(entry.textBox_ConfirmPassword->text().isEmpty());
  EXPECT_TRUE(entry.isVisible());

  entry.textBox_NewPassword->setText(QStringLiteral("NewPass1"));
  entry.textBox_ConfirmPassword->setText(QStringLiteral("NewPass1"));
  QTest::mouseClick(entry.button_ok, Qt::LeftButton);
  EXPECT_EQ(messages.size(), 2);
  EXPECT_FALSE(entry.isVisible());
  EXPECT_EQ(entry.result(), QDialog::Accepted);
  EXPECT_EQ(entry.getPasswordText(), QStringLiteral("NewPass1"));
}

TEST_F(PasswordDialogs, PasswordEntryCancelLeavesNoPassword) {
  PasswordEntry entry;
  entry.showFailure = [](const QString&) {};
  entry.setOldPassword(QStringLiteral("Abcd1234"));
  entry.show();
  entry.textBox_OldPassword->setText(QStringLiteral("Abcd1234"));
  entry.textBox_NewPassword->setText(QStringLiteral("NewPass1"));
  entry.textBox_ConfirmPassword->setText(QStringLiteral("NewPass1"));
  // All three boxes would pass the rules, so the empty result comes from Cancel alone.
  QTest::mouseClick(entry.button_cancel, Qt::LeftButton);
  EXPECT_EQ(entry.result(), QDialog::Rejected);
  EXPECT_TRUE(entry.getPasswordText().isEmpty());
}

// The failure box is the real one; a key press closes it as the operator's Enter
// would, and typing must then land in the box that was emptied.
TEST_F(PasswordDialogs, AfterAWrongEntryTheEmptiedBoxHasTheFocus) {
  struct Case {
    const char* oldTyped;
    const char* newTyped;
    QLineEdit* PasswordEntry::*focused;
  };
  const Case cases[] = {
      {"Abcd9999", "NewPass1", &PasswordEntry::textBox_OldPassword},
      {"Abcd1234", "NewPas1", &PasswordEntry::textBox_NewPassword},
  };
  for (const auto& c : cases) {
    PasswordEntry entry;
    entry.setOldPassword(QStringLiteral("Abcd1234"));
    entry.show();
    entry.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&entry));
    entry.textBox_OldPassword->setText(QString::fromLatin1(c.oldTyped));
    entry.textBox_NewPassword->setText(QString::fromLatin1(c.newTyped));
    entry.textBox_ConfirmPassword->setText(QString::fromLatin1(c.newTyped));
    entry.button_ok->setFocus();
    bool boxSeen = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxSeen = true;
        QTest::keyClick(box, Qt::Key_Return);
      }
    });
    closer.start(5);
    QTest::keyClick(entry.button_ok, Qt::Key_Space);
    closer.stop();
    ASSERT_TRUE(boxSeen) << c.oldTyped;
    QTest::qWait(20);
    ASSERT_EQ(QApplication::focusWidget(), entry.*c.focused) << c.oldTyped;
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Typed"));
    EXPECT_EQ((entry.*c.focused)->text(), QStringLiteral("Typed")) << c.oldTyped;
  }
}

}  // namespace
