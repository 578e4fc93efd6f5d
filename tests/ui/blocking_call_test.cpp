// The run thread's calls into the window's thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/ui/dialog_test_application.h"
#include "ui/widgets/blocking_call.h"

namespace LumivaneGUI {
namespace {

// Runs `call` on a thread of its own while this thread serves the window's
// events, as the run engine's wait loop does; true once the call has returned.
template <typename Call>
bool callFromOtherThread(Call call) {
  std::atomic<bool> returned{false};
  std::thread caller([&] {
    call();
    returned.store(true);
  });
  // A bound on real time, generous for a loaded machine; the wait ends as soon
  // as the call has returned.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!returned.load() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  const bool inTime = returned.load();
  // A call that did not come back in time is still served, so that the thread
  // can be joined; the test has failed by then.
  while (!returned.load()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  caller.join();
  return inTime;
}

TEST(BlockingCall, RunsTheWorkOnTheObjectsThreadBeforeReturning) {
  auto& app = lv_test::dialogTestApplication();
  std::thread::id ranOn;
  bool seenAfterReturn = false;
  ASSERT_TRUE(callFromOtherThread([&] {
    callOnThreadOf(&app, [&] { ranOn = std::this_thread::get_id(); });
    seenAfterReturn = ranOn != std::thread::id();
  }));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(seenAfterReturn);
}

TEST(BlockingCall, AnExceptionOfTheWorkReachesTheCallerNotTheEventLoop) {
  auto& app = lv_test::dialogTestApplication();
  std::string caught;
  ASSERT_TRUE(callFromOtherThread([&] {
    try {
      callOnThreadOf(&app, [] { throw std::runtime_error("controller gone"); });
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
  }));
  EXPECT_EQ(caught, "controller gone");
}

}  // namespace
}  // namespace LumivaneGUI
