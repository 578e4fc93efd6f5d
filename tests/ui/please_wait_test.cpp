#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include "tests/ui/dialog_test_application.h"
#include "ui/widgets/please_wait.h"

namespace {

TEST(PleaseWaitTest, ShowsItsTextAndTheOwnersProgress) {
  lv_test::dialogTestApplication();
  LumivaneGUI::PleaseWait wait;
  wait.show();
  EXPECT_EQ(wait.windowTitle(), QStringLiteral("Please Wait"));
  EXPECT_EQ(wait.label1->text(), QStringLiteral("Please wait..."));
  wait.progressBar1->setMaximum(4);
  wait.progressBar1->setValue(3);
  EXPECT_EQ(wait.progressBar1->value(), 3);
}

}  // namespace
