#pragma once
// The firmware item on the simulated controller: a station with the main
// window's double, raw firmware files in the program folder, and views of what
// the controller's serial flash and parameter flash hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string_view>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/controller/controller_protocol.h"
#include "device/flash/flash_map.h"
#include "engine/items/prog_flash.h"
#include "sim/flash_module.h"
#include "sim/parameter_store.h"
#include "tests/engine/station_fixture.h"

namespace testprogram::testitem::firmwaretest {

using Bytes = std::vector<std::uint8_t>;

// Raw firmware that no other file of a test holds: every byte depends on the seed.
inline Bytes rawFirmware(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  std::uint32_t x = 0x9E3779B9u * (seed + 1u);
  for (auto& v : b) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    v = static_cast<std::uint8_t>(x);
  }
  return b;
}

// A test name from a table row's description.
inline std::string caseName(std::string_view what) {
  std::string name(what);
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

// For INSTANTIATE_TEST_SUITE_P over rows with a `what`.
struct RowName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return caseName(info.param.what);
  }
};

struct FirmwareFixture : testsupport::StationFixture {
  std::shared_ptr<testitem::ProgressBar> bar = std::make_shared<testitem::ProgressBar>();
  std::shared_ptr<testitem::RichTextBox> box = std::make_shared<testitem::RichTextBox>();

  // Writes `name` in the program folder.
  Bytes writeFirmware(const std::string& name, std::size_t bytes = 0x3000, std::uint8_t seed = 7) {
    Bytes raw = rawFirmware(bytes, seed);
    dir.write(name, std::string(raw.begin(), raw.end()));
    return raw;
  }

  std::shared_ptr<ProgFlash> item(std::uint32_t subType, std::string params, double low = 0,
                                  double high = 0) {
    auto made = std::make_shared<ProgFlash>(subType, 0, "fw", &device);
    made->set_StrValue(params);
    made->set_LowLimit(low);
    made->set_HighLimit(high);
    made->DefProgress(bar, box);
    station->attach(*made);
    return made;
  }

  void run(ProgFlash& item) { station->runItem(item); }

  // The serial flash's firmware block as far as `n` bytes.
  Bytes firmwareBlock(std::size_t n) const {
    std::lock_guard lock(controller.flash->mutex);
    const auto all = controller.flash->nor.bytes();
    return Bytes(all.begin() + flash::layout::kFirmwareBlockStart,
                 all.begin() + flash::layout::kFirmwareBlockStart + static_cast<std::ptrdiff_t>(n));
  }
  Bytes parameterFlash() const {
    std::lock_guard lock(controller.parameters->mutex);
    return controller.parameters->lasting;
  }
  Bytes workingParameters() const {
    std::lock_guard lock(controller.parameters->mutex);
    return controller.parameters->working;
  }
  // A panel tuned apart from the firmware's table: the table with one value
  // changed, in the parameter flash and in working memory, as a calibration
  // leaves it.
  void tunePanel(std::size_t offset, std::uint8_t value) {
    std::lock_guard lock(controller.parameters->mutex);
    controller.parameters->lasting = controller.parameters->builtIn;
    controller.parameters->working = controller.parameters->builtIn;
    controller.parameters->lasting[offset] = value;
    controller.parameters->working[offset] = value;
  }
  template <typename Change>
  void parameterKnobs(Change&& change) {
    std::lock_guard lock(controller.parameters->mutex);
    change(*controller.parameters);
  }
  template <typename Change>
  void flashKnobs(Change&& change) {
    std::lock_guard lock(controller.flash->mutex);
    change(*controller.flash);
  }
  // The firmware block's start erased and a register reset: the controller comes
  // back in its boot loader, its parameter flash as it was. Call it through
  // ASSERT_NO_FATAL_FAILURE.
  void enterRecoveryMode() {
    flashKnobs([](sim::FlashSide& f) {
      f.nor.load(flash::layout::kFirmwareBlockStart,
                 std::vector<std::uint8_t>(flash::layout::kSectorBytes, 0xFF));
    });
    ASSERT_TRUE(device.m_Flash.EP0_HW_Reset(*device.m_HidTouch));
    clock.advance(std::chrono::seconds(2));
    station->pump();
    ASSERT_TRUE(station->connect());
    ASSERT_EQ(device.firmwareId(), lv_device::protocol::kRecoveryFirmwareId);
  }
  std::uint32_t simFirmwareId() const {
    std::lock_guard lock(controller.state->mutex);
    return controller.state->identity.firmwareId;
  }
  bool consoleHas(const ProgFlash& item, std::string_view text) const {
    return item.getConsole().find(text) != std::string::npos;
  }
};

}  // namespace testprogram::testitem::firmwaretest
