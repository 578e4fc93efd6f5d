#pragma once
// test_ui runs on gtest_main, so the widget tests make their QApplication on first
// use; QT_QPA_PLATFORM=offscreen comes from ctest. The application is destroyed when
// the test run tears down, while Qt's own statics are still alive: leaving it to the
// exit handlers crashes in Qt's input-device clean-up.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace lv_test {

class DialogTestApplication final : public ::testing::Environment {
 public:
  static QApplication& get() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
      return *existing;
    }
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    holder() = std::make_unique<QApplication>(argc, argv);
    // gtest owns its environments and calls TearDown at the end of the run.
    ::testing::AddGlobalTestEnvironment(new DialogTestApplication);
    return *holder();
  }

  void TearDown() override { holder().reset(); }

 private:
  static std::unique_ptr<QApplication>& holder() {
    static std::unique_ptr<QApplication> app;
    return app;
  }
};

inline QApplication& dialogTestApplication() { return DialogTestApplication::get(); }

}  // namespace lv_test
