// The firmware item when the link below it throws in the middle of writing the
// image, while the controller's flash access is open: the item fails with its
// code for a stopped run, raises its stop event once, and leaves the controller
// with its flash access closed and its touch processing back, as after a
// programming error.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "device/controller/controller_protocol.h"
#include "tests/engine/items/firmware_fixture.h"

namespace testprogram::testitem::firmwaretest {
namespace {

// The simulated host, except that once armed, the next report the arming thread
// exchanges throws instead, once. The handles it opens share its trigger, so
// that they may outlive it.
class ThrowingLink final : public hid::Host {
 public:
  explicit ThrowingLink(sim::Host& inner, std::function<void()> atThrow)
      : inner_(inner), trigger_(std::make_shared<Trigger>()) {
    trigger_->atThrow = std::move(atThrow);
  }

  void armOnThisThread() {
    std::lock_guard lock(trigger_->mutex);
    if (!trigger_->thrown) trigger_->armedOn = std::this_thread::get_id();
  }
  bool thrown() const {
    std::lock_guard lock(trigger_->mutex);
    return trigger_->thrown;
  }

  std::vector<hid::InterfaceInfo> enumerate() override { return inner_.enumerate(); }
  std::unique_ptr<hid::Device> open(const std::string& path, hid::Access access) override {
    return wrap(inner_.open(path, access));
  }
  std::unique_ptr<hid::Device> openTouchInput(const std::string& path) override {
    return wrap(inner_.openTouchInput(path));
  }
  hid::NoticeSubscription subscribe(hid::NoticeHandler handler) override {
    return inner_.subscribe(std::move(handler));
  }
  std::string openError(const std::string& path) const override { return inner_.openError(path); }
  bool simulated() const override { return true; }

 private:
  struct Trigger {
    std::mutex mutex;
    std::optional<std::thread::id> armedOn;
    bool thrown = false;
    std::function<void()> atThrow;

    void throwIfArmed() {
      {
        std::lock_guard lock(mutex);
        if (!armedOn || *armedOn != std::this_thread::get_id()) return;
        armedOn.reset();
        thrown = true;
      }
      atThrow();
      throw std::runtime_error("the link broke down");
    }
  };

  class Link final : public hid::Device {
   public:
    Link(std::unique_ptr<hid::Device> inner, std::shared_ptr<Trigger> trigger)
        : inner_(std::move(inner)), trigger_(std::move(trigger)) {}
    std::optional<hid::Capabilities> capabilities() override { return inner_->capabilities(); }
    bool getFeature(std::span<std::uint8_t> report) override {
      trigger_->throwIfArmed();
      return inner_->getFeature(report);
    }
    bool setFeature(std::span<const std::uint8_t> report) override {
      trigger_->throwIfArmed();
      return inner_->setFeature(report);
    }
    hid::ReadResult readInput(std::span<std::uint8_t> report, platform::Duration timeout) override {
      return inner_->readInput(report, timeout);
    }
    bool writeOutput(std::span<const std::uint8_t> report, platform::Duration timeout) override {
      trigger_->throwIfArmed();
      return inner_->writeOutput(report, timeout);
    }
    bool manufacturerString(std::span<std::uint8_t, hid::kManufacturerStringBytes> utf16le) override {
      return inner_->manufacturerString(utf16le);
    }
    bool indexedString(std::uint8_t index, std::span<std::uint8_t, hid::kIndexedStringBytes> raw) override {
      return inner_->indexedString(index, raw);
    }
    void cancelIo() override { inner_->cancelIo(); }

   private:
    std::unique_ptr<hid::Device> inner_;
    std::shared_ptr<Trigger> trigger_;
  };

  std::unique_ptr<hid::Device> wrap(std::unique_ptr<hid::Device> device) {
    if (!device) return nullptr;
    return std::make_unique<Link>(std::move(device), trigger_);
  }

  sim::Host& inner_;
  std::shared_ptr<Trigger> trigger_;
};

struct LinkThrowsWhileProgramming : FirmwareFixture {
  // Installed before the fixture connects the controller, so every handle the
  // station opens goes through it.
  ThrowingLink link{host, [this] { atThrow(); }};
  hid::ScopedHost installedLink{link};
  bool flashOpenAtThrow = false;
  std::size_t commandsAtThrow = 0;

  void atThrow() {
    {
      std::lock_guard lock(controller.flash->mutex);
      flashOpenAtThrow = controller.flash->writable();
    }
    std::lock_guard lock(controller.state->mutex);
    commandsAtThrow = controller.state->commands.size();
  }
};

TEST_F(LinkThrowsWhileProgramming, FailsOnceAndClosesFlashAccessAndGivesTouchBack) {
  writeFirmware("fw.bin", 0x3000, 5);
  // The console shows each step before it begins: the first report of the
  // programming step throws.
  box->setChangedHandler([this](const std::string& text) {
    if (text.find("Programming ...") != std::string::npos) link.armOnThisThread();
  });
  auto fw = item(0, "fw.bin");
  int stops = 0;
  fw->EventStopRun.add([&](TestItem&) { ++stops; });
  run(*fw);

  ASSERT_TRUE(link.thrown()) << fw->getConsole();
  EXPECT_TRUE(flashOpenAtThrow) << "the link threw while flash access was open";
  EXPECT_EQ(fw->getState(), t_TState::Fail);
  EXPECT_EQ(fw->get_Errorcode(), 1901u);
  EXPECT_NE(fw->get_ErrorMsg().find("the link broke down"), std::string::npos) << fw->get_ErrorMsg();
  EXPECT_TRUE(consoleHas(*fw, "Warning: ProgFlash stopped: the link broke down")) << fw->getConsole();
  EXPECT_EQ(stops, 1);
  {
    std::lock_guard lock(controller.flash->mutex);
    EXPECT_FALSE(controller.flash->registers.flashAccess()) << "flash access bits still set";
    EXPECT_FALSE(controller.flash->unlocked) << "flash still unlocked";
  }
  std::lock_guard lock(controller.state->mutex);
  const auto& commands = controller.state->commands;
  bool touchBack = false;
  for (std::size_t i = commandsAtThrow; i < commands.size(); ++i) {
    touchBack = touchBack || (commands[i].code == lv_device::protocol::kCmdStartTouch && commands[i].value == 255);
  }
  EXPECT_TRUE(touchBack) << "no touch start after the throw";
  EXPECT_TRUE(controller.state->touchProcessing);
}

}  // namespace
}  // namespace testprogram::testitem::firmwaretest
