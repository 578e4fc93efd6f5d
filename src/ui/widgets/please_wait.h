#pragma once
// The wait window: its owner sets the text and moves the bar; it has no behaviour of
// its own.

#include <QDialog>

class QLabel;
class QProgressBar;

namespace LumivaneGUI {

class PleaseWait : public QDialog {
  Q_OBJECT

 public:
  explicit PleaseWait(QWidget* parent = nullptr);

  QLabel* label1 = nullptr;
  QProgressBar* progressBar1 = nullptr;
};

}  // namespace LumivaneGUI
