// The editor's tests again on a real X server under a window manager, where a box's
// owner decides which window the manager raises and which stays active after the
// answer. The server and the manager are started for the test (Xvfb and openbox);
// where they are not installed the test is skipped and says so.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "platform/compiler_quirks.h"
#include "tests/ui/dialog_test_application.h"

namespace {

// The editor's tests that a window manager changes: its boxes, its keys and file
// rows, and its whole round trip through SAVE AS and OPEN.
constexpr const char* kEditorTests =
    "EditorBoxes.*:EditorUse.*:*GridKeys*:*PickerKeys*:EditorWindow.*";

// Real time, for a real server: generous bounds, each ended at once by the event
// it waits for.
constexpr int kStartMs = 20000;
constexpr int kRunMs = 90000;  // below ctest's own bound, so that the servers are ended

// A process of the test's own that ends with the test.
class OwnProcess {
 public:
  OwnProcess() : process_(std::make_unique<QProcess>()) {}
  ~OwnProcess() {
    if (process_->state() == QProcess::NotRunning) return;
    process_->terminate();
    if (!process_->waitForFinished(3000)) {
      process_->kill();
      process_->waitForFinished(3000);
    }
  }
  OwnProcess(const OwnProcess&) = delete;
  OwnProcess& operator=(const OwnProcess&) = delete;
  QProcess& operator*() { return *process_; }
  QProcess* operator->() { return process_.get(); }

 private:
  std::unique_ptr<QProcess> process_;
};

// Reads the process's standard output line by line until one satisfies `wanted`;
// that line, or nothing when the output ended or stayed silent too long.
template <typename Wanted>
std::string lineWhere(QProcess& process, Wanted wanted, int timeoutMs) {
  QByteArray pending;
  for (;;) {
    const qsizetype end = pending.indexOf('\n');
    if (end >= 0) {
      const std::string line = pending.left(end).trimmed().toStdString();
      pending.remove(0, end + 1);
      if (wanted(line)) return line;
      continue;
    }
    if (!process.waitForReadyRead(timeoutMs)) return {};
    pending += process.readAllStandardOutput();
  }
}

TEST(UnderAWindowManager, TheEditorsTestsHoldOnARealXServerUnderOpenbox) {
  lv_test::dialogTestApplication();
  if (qEnvironmentVariableIsSet("LV_UNDER_WINDOW_MANAGER")) GTEST_SKIP() << "already under one";
#if defined(LV_THREAD_SANITIZER)
  GTEST_SKIP() << "ThreadSanitizer cannot follow the way Qt starts a process: the editor's "
                  "tests under a window manager run in the builds without it";
#endif
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (xvfb.isEmpty() || openbox.isEmpty()) {
    GTEST_SKIP() << "Xvfb or openbox is not installed: the editor's boxes under a window "
                    "manager are not tested on this machine";
  }

  OwnProcess server;
  // -displayfd 1: the server picks a free display and prints its number once it
  // takes connections.
  server->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
  ASSERT_TRUE(server->waitForStarted(kStartMs)) << server->errorString().toStdString();
  const std::string number = lineWhere(
      *server, [](const std::string& line) { return !line.empty(); }, kStartMs);
  ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
  const QString display = QStringLiteral(":") + QString::fromStdString(number);

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display);
  OwnProcess manager;
  manager->setProcessEnvironment(environment);
  // The startup command runs once the manager manages the screen.
  manager->start(openbox, {QStringLiteral("--startup"), QStringLiteral("echo managing")});
  ASSERT_TRUE(manager->waitForStarted(kStartMs)) << manager->errorString().toStdString();
  ASSERT_EQ(lineWhere(
                *manager, [](const std::string& line) { return line == "managing"; }, kStartMs),
            "managing");

  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("LV_UNDER_WINDOW_MANAGER"), QStringLiteral("openbox"));
  // These tests have had their leak check offscreen already; on the X server the
  // libraries' own lasting allocations would be reported instead.
  QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
  if (!asan.isEmpty()) asan += QLatin1Char(':');
  environment.insert(QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral("detect_leaks=0"));
  OwnProcess tests;
  tests->setProcessEnvironment(environment);
  tests->setProcessChannelMode(QProcess::MergedChannels);
  tests->start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=") + QString::fromLatin1(kEditorTests)});
  ASSERT_TRUE(tests->waitForStarted(kStartMs));
  ASSERT_TRUE(tests->waitForFinished(kRunMs)) << "the editor's tests did not end";
  const std::string output = tests->readAll().toStdString();
  EXPECT_EQ(tests->exitStatus(), QProcess::NormalExit) << output;
  EXPECT_EQ(tests->exitCode(), 0) << output;
  EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
}

}  // namespace
