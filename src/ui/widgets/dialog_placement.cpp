/*
 * Places windows on the screen by their outer frame, border and title bar included. The pure
 * geometry sits in keptInside and besideWithin, which work on rectangles alone; keepInside and
 * placeBeside feed them the real frames and move the window to the answer. An empty area stands
 * for having no screen, and then no clamping is done.
 */
#include "ui/widgets/dialog_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace LumivaneGUI {

void makeFixedDialog(QWidget& dialog) {
  dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  // The size is fixed from the finished layout, so the dialog's contents must be in place before
  // this call.
  dialog.adjustSize();
  dialog.setFixedSize(dialog.sizeHint());
}

void centreOnScreen(QWidget& dialog) {
  const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame = dialog.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  dialog.move(frame.topLeft());
}

}  // namespace LumivaneGUI

namespace LumivaneGUI {
namespace {

// The window's size as it will be shown: a top-level not shown yet is laid out first,
// as showing it would.
QSize shownSize(QWidget& window) {
  // A window that was given a size explicitly has WA_Resized set and keeps that size.
  if (!window.isVisible() && !window.testAttribute(Qt::WA_Resized)) window.adjustSize();
  return window.frameGeometry().size();
}

}  // namespace

QPoint keptInside(const QRect& frame, const QRect& available) {
  // QRect's right edge is left + width - 1, hence the + 1. In an area from 0 to 1919, a frame 400
  // wide at 1700 moves to 1920 - 400 = 1520. The max is applied last, so the left edge wins when
  // the frame is wider than the area.
  const int x = std::max(available.left(),
                         std::min(frame.left(), available.right() + 1 - frame.width()));
  const int y = std::max(available.top(),
                         std::min(frame.top(), available.bottom() + 1 - frame.height()));
  return {x, y};
}

QPoint besideWithin(const QRect& anchor, const QSize& size, const QRect& available) {
  QRect right(QPoint(anchor.right() + 1, anchor.top()), size);
  QRect left(QPoint(anchor.left() - size.width(), anchor.top()), size);
  if (right.right() <= available.right()) return keptInside(right, available);
  if (left.left() >= available.left()) return keptInside(left, available);
  return keptInside(right, available);
}

QRect availableAreaFor(const QWidget& window) {
  // No screen is found here when the corner lies outside them all, so the window's own screen and
  // then the primary one are tried.
  const QScreen* screen = QGuiApplication::screenAt(window.frameGeometry().topLeft());
  if (screen == nullptr) screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

void keepInside(QWidget& window, const QRect& available) {
  if (available.isEmpty()) return;
  const QRect frame(window.frameGeometry().topLeft(), shownSize(window));
  const QPoint inside = keptInside(frame, available);
  if (inside != frame.topLeft()) window.move(inside);
}

void placeBeside(QWidget& window, const QWidget& anchor) {
  const QRect available = availableAreaFor(anchor);
  const QSize size = shownSize(window);
  if (available.isEmpty()) {
    window.move(anchor.frameGeometry().topRight() + QPoint(1, 0));
    return;
  }
  window.move(besideWithin(anchor.frameGeometry(), size, available));
}

}  // namespace LumivaneGUI
