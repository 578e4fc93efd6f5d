#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include "tests/ui/dialog_test_application.h"
#include "ui/widgets/please_wait.h"

namespace {

// The window's own texts; what its owner does with the bar is tested where the
// owner (the DEBUG batch run) drives it.
TEST(PleaseWaitTest, ShowsItsTitleAndTextAndHoldsTheBarItsOwnerMoves) {
  lv_test::dialogTestApplication();
  LumivaneGUI::PleaseWait wait;
  wait.show();
  EXPECT_EQ(wait.windowTitle(), QStringLiteral("Please Wait"));
  EXPECT_EQ(wait.label1->text(), QStringLiteral("Please wait..."));
  ASSERT_NE(wait.progressBar1, nullptr);
  EXPECT_EQ(wait.progressBar1->parentWidget(), &wait);
  EXPECT_TRUE(wait.progressBar1->isVisible());
}

}  // namespace
