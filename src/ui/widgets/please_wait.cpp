/*
 * Builds a small dialog with a text above a progress bar, both reached by the owner through the
 * public pointers label1 and progressBar1.
 */
#include "ui/widgets/please_wait.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace LumivaneGUI {

PleaseWait::PleaseWait(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Please Wait"));
  label1 = new QLabel(QStringLiteral("Please wait..."), this);
  progressBar1 = new QProgressBar(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label1);
  layout->addWidget(progressBar1);
}

}  // namespace LumivaneGUI
