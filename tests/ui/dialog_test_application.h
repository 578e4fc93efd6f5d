#pragma once
// test_ui runs on gtest_main, so the widget tests make their QApplication on first
// use; QT_QPA_PLATFORM=offscreen comes from ctest.

#include <QApplication>

namespace lv_test {

inline QApplication& dialogTestApplication() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static int argc = 1;
  static char name[] = "test_ui";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

}  // namespace lv_test
