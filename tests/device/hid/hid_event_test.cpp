#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "device/hid/hid_event.h"

namespace {

struct Sender {};
using Event = UsbHid::HidEvent<Sender>;

TEST(HidEvent, RemoveWaitsForAHandlerRunningOnAnotherThread) {
  Event event;
  Sender sender;
  std::atomic<bool> entered{false};
  auto done = std::make_shared<std::atomic<bool>>(false);
  const int token = event.add([&entered, done](Sender&) {
    entered = true;
    // Long enough for the remover to reach remove() while this still runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    *done = true;
  });
  std::thread raiser([&] { event.raise(sender); });
  while (!entered) std::this_thread::yield();
  event.remove(token);
  // The handler may hold references to the remover's locals: it must be over.
  EXPECT_TRUE(*done);
  raiser.join();
}

TEST(HidEvent, HandlersMayRemoveThemselvesAndOthersWhileRaised) {
  Event event;
  Sender sender;
  int firstCalls = 0;
  int secondCalls = 0;
  int second = 0;
  int first = 0;
  first = event.add([&](Sender&) {
    ++firstCalls;
    event.remove(first);
    event.remove(second);
  });
  second = event.add([&](Sender&) { ++secondCalls; });
  event.raise(sender);
  event.raise(sender);
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 0);  // removed before its turn in the same raise
}

}  // namespace
