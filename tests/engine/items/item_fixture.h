#pragma once
// A setup item's world: a type S controller on the simulated link, connected the
// way the main window's connection pass leaves it (identified, the default
// parameter table read, the random-access table with its "Hardware ID" and
// "Serial Number", the random-access handle open, boot ready), the test keys,
// a scripted UI, the virtual clock, and a program folder (with its kept folder)
// of the test's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "engine_core/test_item.h"
#include "platform/hid/host.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/virtual_clock.h"
#include "sim/host.h"
#include "sim/lumivane_controller.h"
#include "support/scoped_env.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace testprogram::testitem::itemtest {

namespace fs = std::filesystem;

inline const fs::path kTestKeys = fs::path(LV_FIXTURES_DIR) / "keys" / "keys.ini";

// One simulated controller and the station's object for it.
struct Bench {
  explicit Bench(sim::LumivaneProfile profile = *sim::lumivaneProfile("S"))
      : usb(profile.usb), controller(sim::makeLumivaneController(profile)), host(controller.core) {}

  // As the connection pass does; false when the controller did not show up.
  bool connect() {
    device.m_Parameters.setMyUsbVid(usb.vendorId);
    device.m_Parameters.setMyUsbPid(usb.productId);
    device.m_HidTouch->findDevice(usb.vendorId, usb.productId);
    if (!device.m_HidTouch->isDeviceAttached()) return false;
    device.readDeviceID();
    if (!device.m_Parameters.create_default_config() || !device.rx_usb()) return false;
    device.m_RandomAccessParameters = {
        {"Hardware ID", "Hardware identifier", "Identification", "Product",
         sim::kHardwareIdAddress, lv_device::ui_type::kHexBytes, sim::kHardwareIdBytes, ""},
        {"Serial Number", "Serial number", "Identification", "Product",
         sim::kSerialNumberAddress, lv_device::ui_type::kAsciiText, sim::kSerialNumberBytes, ""},
    };
    device.openRandomAccessParameters();
    device.m_HidParams->findDevice(usb.vendorId, usb.productId);
    for (auto& parameter : device.m_RandomAccessParameters) {
      if (!device.readRandomAccessParameter(parameter)) return false;
      parameter.set_UpToDate(true);
    }
    device.set_DeviceBootReady(true);
    return true;
  }

  // The working parameter image's 16-bit words, as the simulated controller holds them.
  std::vector<std::uint8_t> working() const {
    std::lock_guard lock(controller.parameters->mutex);
    return controller.parameters->working;
  }
  std::vector<std::uint8_t> lasting() const {
    std::lock_guard lock(controller.parameters->mutex);
    return controller.parameters->lasting;
  }

  sim::Profile usb;
  sim::LumivaneController controller;
  sim::Host host;
  hid::ScopedHost installedHost{host};
  lv_device::LumivaneDevice device;
};

struct ItemFixture : ::testing::Test {
  platform::VirtualClock clock;
  platform::ScopedClock installedClock{clock};
  ScriptedUi ui;
  platform::ScopedUi installedUi{ui};
  platform::Keys keys = platform::Keys::fromFile(kTestKeys);
  platform::ScopedKeys installedKeys{keys};
  TempDir dir;
  ScopedEnv privateRoot{"XDG_RUNTIME_DIR", (dir.path() / "run").string()};
  std::unique_ptr<Bench> bench;

  void SetUp() override {
    fs::create_directories(dir.path() / "run");
    fs::permissions(dir.path() / "run", fs::perms::owner_all);
    platform::setProgramFolderForTesting(dir.path() / "station");
    fs::create_directories(dir.path() / "station");
    fresh();
  }
  void TearDown() override { platform::setProgramFolderForTesting(std::nullopt); }

  // A new controller and station object; the old ones go first.
  void fresh(sim::LumivaneProfile profile = *sim::lumivaneProfile("S")) {
    bench.reset();
    bench = std::make_unique<Bench>(std::move(profile));
    ASSERT_TRUE(bench->connect());
  }
  lv_device::LumivaneDevice& device() { return bench->device; }
  sim::LumivaneController& controller() { return bench->controller; }

  fs::path station() const { return dir.path() / "station"; }
  // The files the station left in its kept folder.
  std::vector<fs::path> keptFiles() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(station() / std::string(platform::kKeptFolderName), ec))
      out.push_back(entry.path());
    return out;
  }
};

}  // namespace testprogram::testitem::itemtest
