/*
 * A box, file chooser or bar-code window goes one of two ways: without an operator the console or
 * an empty result answers at once; otherwise the texts become QString and the dialog runs inside
 * runOnUiThread, which returns after the answer is in. That wait is what lets the lambdas capture
 * locals by reference and write their result into them. The plain and the window-owned calls meet
 * in showBox and ask, which differ for them in the owner and in whether it is raised afterwards.
 * pump handles the UI thread's pending events between such calls and keeps itself from nesting.
 */
#include "ui/widgets/qt_ui_services.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include "ui/widgets/bar_code_read.h"
#include "ui/widgets/blocking_call.h"
#include "ui/widgets/qt_text.h"

namespace LumivaneGUI {

QtUiServices::QtUiServices(bool interactive) : interactive_(interactive) {}

// Also false when no application object exists, so pump then does nothing, while runOnUiThread
// runs its work in place.
bool QtUiServices::isUiThread() const {
  auto* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void QtUiServices::runOnUiThread(const std::function<void()>& work) {
  auto* app = QCoreApplication::instance();
  // Work asked for on the UI thread has to run in place: a thread that waits for itself would not
  // get to the work.
  if (app == nullptr || QThread::currentThread() == app->thread()) {
    work();
    return;
  }
  // The UI thread serves this while it pumps in its waits; the run thread stands
  // still meanwhile, as the run engine expects.
  callOnThreadOf(app, work);
}

namespace {

// After the answer the window that asked is in front again: a window manager
// otherwise leaves whichever window it chose there. The run's boxes leave the
// windows as they are, a full-screen test surface above the main window included.
void backToFront(QWidget* owner) {
  if (owner == nullptr || !owner->isVisible()) return;
  owner->raise();
  owner->activateWindow();
}

}  // namespace

void QtUiServices::message(std::string_view text, std::string_view caption) {
  showBox(QMessageBox::Information, text, caption, parent_, false);
}

void QtUiServices::warning(std::string_view text, std::string_view caption) {
  showBox(QMessageBox::Warning, text, caption, parent_, false);
}

void QtUiServices::messageFor(QWidget& asking, std::string_view text, std::string_view caption) {
  showBox(QMessageBox::Information, text, caption, &asking, true);
}

void QtUiServices::showBox(int icon, std::string_view text, std::string_view caption,
                           QWidget* owner, bool ownerToFront) {
  if (!interactive_) {
    console_.message(text, caption);
    return;
  }
  const QString t = q(text), c = q(caption);
  runOnUiThread([&] {
    QPointer<QWidget> guarded(owner);
    {
      QMessageBox box(static_cast<QMessageBox::Icon>(icon), c, t, QMessageBox::Ok, owner);
      box.exec();
    }
    // The inner block has ended, so the box is already gone when its owner is raised.
    if (ownerToFront) backToFront(guarded);
  });
}

bool QtUiServices::question(std::string_view text, std::string_view caption) {
  return ask(text, caption, parent_, false, false);
}

bool QtUiServices::questionFor(QWidget& asking, std::string_view text, std::string_view caption,
                               bool noByDefault) {
  return ask(text, caption, &asking, noByDefault, true);
}

bool QtUiServices::ask(std::string_view text, std::string_view caption, QWidget* owner,
                       bool noByDefault, bool ownerToFront) {
  if (!interactive_) return console_.question(text, caption);
  const QString t = q(text), c = q(caption);
  bool yes = false;
  runOnUiThread([&] {
    QPointer<QWidget> guarded(owner);
    // Any answer but Yes counts as false. With noByDefault false, Enter presses Yes and the result
    // is true; with it true, Enter gives false.
    yes = QMessageBox::question(owner, c, t, QMessageBox::Yes | QMessageBox::No,
                                noByDefault ? QMessageBox::No : QMessageBox::Yes) ==
          QMessageBox::Yes;
    if (ownerToFront) backToFront(guarded);
  });
  return yes;
}

std::optional<std::string> QtUiServices::chooseFile(std::string_view caption,
                                                    std::string_view filter) {
  return chooseFileIn({}, caption, filter);
}

std::optional<std::string> QtUiServices::chooseFileIn(std::string_view folder,
                                                      std::string_view caption,
                                                      std::string_view filter) {
  // The console gets the filter as the caller wrote it, before qtFileFilter, and is not told the
  // folder.
  if (!interactive_) return console_.chooseFile(caption, filter);
  const QString c = q(caption), f = q(qtFileFilter(filter)), d = q(folder);
  std::optional<std::string> picked;
  runOnUiThread([&] {
    const QString name = QFileDialog::getOpenFileName(parent_, c, d, f);
    // A cancelled chooser gives an empty name; picked then stays without a value, so the caller
    // can tell it from a path.
    if (!name.isEmpty()) picked = name.toStdString();
  });
  return picked;
}

std::optional<std::string> QtUiServices::readBarCode(int expectedLength, int useCountdown) {
  if (!interactive_) {
    console_.message("No display: nobody can enter the bar code.", "BarCodeRead");
    return std::nullopt;
  }
  std::optional<std::string> code;
  runOnUiThread([&] {
    BarCodeRead window(expectedLength, useCountdown, parent_);
    // QDialog's own exec would make the window modal, so it is shown and this loop holds the
    // function until finished arrives. The connection is made before show, so that no early finish
    // is missed.
    QEventLoop untilClosed;
    QObject::connect(&window, &QDialog::finished, &untilClosed, &QEventLoop::quit);
    window.show();
    window.raise();
    window.activateWindow();
    untilClosed.exec();
    // Read while the window still exists; without a typed code the result stays empty.
    if (const auto typed = window.sBarCode()) code = typed->toStdString();
  });
  return code;
}

void QtUiServices::pump() {
  // An event handler or the hook may call pump again; the flag makes that inner call return at
  // once. The thread is tested first, so pumping_ is touched on the UI thread alone and needs no
  // lock.
  if (!isUiThread() || pumping_) return;
  pumping_ = true;
  QCoreApplication::processEvents();
  if (pumpHook_) pumpHook_();
  pumping_ = false;
}

// Keeps every second part, beginning with the first: "Log (*.log)|*.log|All (*.*)|*.*" becomes
// "Log (*.log);;All (*.*)". An empty filter gives an empty string.
std::string qtFileFilter(std::string_view windowsFilter) {
  // "Text|pattern|Text|pattern": Qt wants the texts, which already name the
  // patterns, separated by ";;".
  std::string out;
  std::size_t start = 0;
  bool text = true;
  // The end position itself is allowed: after a closing bar, start equals size(), where substr is
  // still valid and gives an empty part.
  while (start <= windowsFilter.size()) {
    const std::size_t bar = windowsFilter.find('|', start);
    const std::string_view part = windowsFilter.substr(
        start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    if (text && !part.empty()) {
      if (!out.empty()) out += ";;";
      out += part;
    }
    // Empty parts flip this too, so texts and patterns stay in step.
    text = !text;
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return out;
}

}  // namespace LumivaneGUI
