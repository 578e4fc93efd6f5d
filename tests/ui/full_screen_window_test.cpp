/*
 * Checks a window that mirrors a shared FullScreen model. Changes to the model reach the window
 * through Qt's event loop, so the tests call settle() before looking at the result; Esc in the
 * window travels the other way and hides the model.
 */
#include "ui/widgets/full_screen_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "panel/touch/full_screen.h"
#include "tests/ui/dialog_test_application.h"

namespace {

using LumivaneGUI::FullScreenWindow;
using testprogram::testitem::FullScreen;

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class FullScreenSurface : public ::testing::Test {
 protected:
  void SetUp() override { lv_test::dialogTestApplication(); }
  std::shared_ptr<FullScreen> surface = std::make_shared<FullScreen>(800, 600, false, 0);
};

TEST_F(FullScreenSurface, IsBorderlessHiddenAndOfTheSurfacesSize) {
  FullScreenWindow window(surface);
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.size(), QSize(800, 600));
  EXPECT_EQ(window.panel->geometry(), QRect(0, 0, 800, 600));
  EXPECT_EQ(window.panel->palette().color(QPalette::Window), QColor(Qt::black));
  // isHidden() reads the button's own flag; isVisible() would be false anyway while the parent
  // window is not shown.
  EXPECT_TRUE(window.button_Cancel->isHidden());
}

TEST_F(FullScreenSurface, FollowsTheModelFromAnItemsThreadAndClosesOnEsc) {
  FullScreenWindow window(surface);
  std::thread item([&] {
    surface->setCancelButtonVisible(true);
    surface->show();
  });
  // Joining before any event is processed proves that neither call waits for the window's thread;
  // a blocking hand-over would hang here.
  item.join();
  settle();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.button_Cancel->isHidden());

  QTest::keyClick(&window, Qt::Key_Escape);
  settle();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(surface->isVisible());

  surface->show();
  settle();
  surface->hide();
  settle();
  EXPECT_FALSE(window.isVisible());
}

TEST_F(FullScreenSurface, AGoneWindowIsNoLongerTold) {
  { FullScreenWindow window(surface); }
  surface->show();  // nothing left to tell
  settle();
  EXPECT_TRUE(surface->isVisible());
}

}  // namespace
