/*
 * Asks the operator for a bar code in a dialog that leaves the decisions to rules_ and carries out
 * the answers. Keys typed in the box pass through eventFilter to the rules, while a timer polls
 * the same rules for the countdown. A delivered code and an expired countdown both end in finish,
 * which stops the timer and accepts the dialog. The result stays in rules_, so sBarCode can still
 * be read after the window has closed.
 */
#include "ui/widgets/bar_code_read.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/widgets/dialog_placement.h"

namespace LumivaneGUI {
namespace {

// The countdown counts whole seconds on the process clock; looking four times a
// second keeps the label within a quarter second of it.
constexpr int kPollIntervalMs = 250;

}  // namespace

BarCodeRead::BarCodeRead(int barCodeLength, int useCountdown, QWidget* parent)
    : QDialog(parent), rules_(barCodeLength, useCountdown) {
  setWindowTitle(QStringLiteral("BarCodeRead"));
  label_Prompt = new QLabel(QString::fromStdString(rules_.promptText()), this);
  textBox_BarCode = new QLineEdit(this);
  textBox_BarCode->setMaxLength(BarCodeEntryRules::kMaxLength);
  textBox_BarCode->installEventFilter(this);
  label_CountDown = new QLabel(this);
  // The label is still empty when adjustSize runs, so its width is reserved from a sample line;
  // otherwise the dialog would be laid out too narrow for the countdown.
  label_CountDown->setMinimumWidth(label_CountDown->fontMetrics().horizontalAdvance(
      QStringLiteral("Wait the barcode input : 30 seconds")));
  timer_WaitBarCode = new QTimer(this);
  timer_WaitBarCode->setInterval(kPollIntervalMs);
  connect(timer_WaitBarCode, &QTimer::timeout, this, &BarCodeRead::pollCountdown);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_Prompt);
  layout->addWidget(textBox_BarCode);
  layout->addWidget(label_CountDown);
  adjustSize();
}

std::optional<QString> BarCodeRead::sBarCode() const {
  if (!rules_.sBarCode()) return std::nullopt;
  return QString::fromStdString(*rules_.sBarCode());
}

void BarCodeRead::pollCountdown() {
  if (!rules_.poll()) return;
  label_CountDown->setText(QString::fromStdString(rules_.countdownText()));
  if (rules_.shouldClose()) {
    textBox_BarCode->clear();
    finish();
  }
}

bool BarCodeRead::eventFilter(QObject* watched, QEvent* event) {
  if (watched == textBox_BarCode && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // The filter runs before the box handles the key, so the text passed on does not yet contain
    // it. Returning true swallows the key, which keeps a handled Enter from reaching the dialog as
    // well.
    switch (rules_.keyPressed(enter, textBox_BarCode->text().toStdString())) {
      case BarCodeKeyAction::Type:
        break;
      case BarCodeKeyAction::ClearBox:
        textBox_BarCode->clear();
        return true;
      case BarCodeKeyAction::Deliver:
        textBox_BarCode->clear();
        finish();
        return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void BarCodeRead::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  centreOnScreen(*this);
  // The rules must hear of the showing before they are asked whether a countdown runs.
  rules_.shown();
  if (rules_.countdownRunning()) timer_WaitBarCode->start();
  textBox_BarCode->setFocus();
}

void BarCodeRead::closeEvent(QCloseEvent* event) {
  if (!rules_.shouldClose()) rules_.closedByUser();
  timer_WaitBarCode->stop();
  QDialog::closeEvent(event);
}

void BarCodeRead::keyPressEvent(QKeyEvent* event) {
  // QDialog's own handler would reject the dialog on Esc.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void BarCodeRead::finish() {
  timer_WaitBarCode->stop();
  done(QDialog::Accepted);
}

}  // namespace LumivaneGUI
