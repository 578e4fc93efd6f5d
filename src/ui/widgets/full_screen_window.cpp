/*
 * Mirrors a shared surface model in a borderless window. The callback attached to the model only
 * queues follow on the window's thread, and follow then reads the model; in the other direction,
 * closing the window is reported through closedByOperator. The surface must not be null, as the
 * constructor reads its size at once.
 */
#include "ui/widgets/full_screen_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPalette>
#include <QPointer>
#include <QPushButton>

#include "panel/touch/full_screen.h"

namespace LumivaneGUI {

FullScreenWindow::FullScreenWindow(std::shared_ptr<testprogram::testitem::FullScreen> surface,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), surface_(std::move(surface)) {
  setFixedSize(surface_->width(), surface_->height());
  panel = new QWidget(this);
  panel->setGeometry(0, 0, surface_->width(), surface_->height());
  panel->setAutoFillBackground(true);
  QPalette black = panel->palette();
  black.setColor(QPalette::Window, Qt::black);
  panel->setPalette(black);
  button_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
  button_Cancel->adjustSize();
  // Keeps 12 pixels free to the right and below: on a surface 1280 wide, a button 80 wide starts
  // at 1188.
  button_Cancel->move(surface_->width() - button_Cancel->width() - 12,
                      surface_->height() - button_Cancel->height() - 12);
  button_Cancel->hide();
  hide();

  QPointer<FullScreenWindow> self(this);
  surface_->attachView([self] {
    // The item's thread: the window changes on its own thread.
    QMetaObject::invokeMethod(self.data(), [self] {
      if (self) self->follow();
    }, Qt::QueuedConnection);
  });
}

// The model is shared and may outlive the window, so its callback is replaced by an empty one.
FullScreenWindow::~FullScreenWindow() { surface_->attachView({}); }

void FullScreenWindow::follow() {
  // The state is read when the queued call runs, so after several quick changes the window ends on
  // the latest.
  button_Cancel->setVisible(surface_->isCancelButtonVisible());
  if (surface_->isVisible()) {
    move(0, 0);
    show();
    raise();
  } else {
    hide();
  }
}

void FullScreenWindow::keyPressEvent(QKeyEvent* event) {
  // Going through close() rather than hide() makes closeEvent tell the surface.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FullScreenWindow::closeEvent(QCloseEvent* event) {
  surface_->closedByOperator();
  QWidget::closeEvent(event);
}

}  // namespace LumivaneGUI
