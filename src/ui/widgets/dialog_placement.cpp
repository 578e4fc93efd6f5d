/*
 * Sizes and centres dialogs; makeFixedDialog has to run once the contents are in place, because it
 * freezes the size hint of that moment.
 */
#include "ui/widgets/dialog_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace LumivaneGUI {

void makeFixedDialog(QWidget& dialog) {
  dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  dialog.adjustSize();
  dialog.setFixedSize(dialog.sizeHint());
}

void centreOnScreen(QWidget& dialog) {
  const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The whole frame is centred, title bar included, since move() positions the frame's corner.
  QRect frame = dialog.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  dialog.move(frame.topLeft());
}

}  // namespace LumivaneGUI
