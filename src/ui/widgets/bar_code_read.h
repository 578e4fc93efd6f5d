#pragma once
// The bar-code prompt: a thin window over BarCodeEntryRules. It is shown without
// blocking; the caller keeps pumping messages until it has closed and then reads
// sBarCode().

#include <QDialog>
#include <QString>
#include <optional>

#include "ui/core/bar_code_entry_rules.h"

class QLabel;
class QLineEdit;
class QTimer;

namespace LumivaneGUI {

class BarCodeRead : public QDialog {
  Q_OBJECT

 public:
  BarCodeRead(int barCodeLength, int useCountdown, QWidget* parent = nullptr);

  // The typed code, an empty text after the countdown ran out, none when the window
  // was closed with its close box (or is still open).
  std::optional<QString> sBarCode() const;

  // One look at the clock: updates the countdown and closes the window when it has run
  // out. The timer calls it; tests on a virtual clock call it directly.
  void pollCountdown();

  // What to scan, shown from the start.
  QLabel* label_Prompt = nullptr;
  QLineEdit* textBox_BarCode = nullptr;
  QLabel* label_CountDown = nullptr;
  QTimer* timer_WaitBarCode = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Esc does not close the prompt; only a code, the countdown or the close box do.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void finish();

  BarCodeEntryRules rules_;
};

}  // namespace LumivaneGUI
