#pragma once
// The window of the full-screen drawing surface: borderless, of the surface's size,
// a black panel filling it, hidden until an item shows the surface, closing on Esc,
// with its cancel button out of sight unless the surface asks for it. It follows the
// surface model, which the items change from the run thread.

#include <QWidget>
#include <memory>

class QKeyEvent;
class QPushButton;

namespace testprogram::testitem {
class FullScreen;
}

namespace LumivaneGUI {

class FullScreenWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FullScreenWindow(std::shared_ptr<testprogram::testitem::FullScreen> surface,
                            QWidget* parent = nullptr);
  ~FullScreenWindow() override;

  // Shows what the surface model holds; runs on the window's thread.
  void follow();

  QWidget* panel = nullptr;
  QPushButton* button_Cancel = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::shared_ptr<testprogram::testitem::FullScreen> surface_;
};

}  // namespace LumivaneGUI
