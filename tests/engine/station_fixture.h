#pragma once
// A station folder (demo keys, the demo controller configuration), a simulated
// type S controller behind the simulated HID host, the controller object and
// the main window's double, on the virtual clock; the controller is connected
// as the window connects it. Tests of items that reset the controller start here.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "engine_core/reboot_wait.h"
#include "platform/hid/host.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/virtual_clock.h"
#include "sim/host.h"
#include "sim/lumivane_controller.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "tests/engine/station_double.h"

namespace testsupport {

struct StationFixture : ::testing::Test {
  platform::VirtualClock clock;
  platform::ScopedClock installedClock{clock};
  ScriptedUi ui;
  TempDir dir;
  platform::Keys keys = platform::Keys::fromFile(std::filesystem::path(LV_SOURCE_DIR) / "data/keys.ini");
  platform::ScopedKeys installedKeys{keys};
  sim::LumivaneController controller = *sim::makeLumivaneController("S");
  sim::Host host{controller.core};
  hid::ScopedHost installedHost{host};
  lv_device::LumivaneDevice device;
  std::unique_ptr<StationDouble> station;

  void SetUp() override {
    platform::setProgramFolderForTesting(dir.path());
    std::filesystem::create_directories(dir / "conf");
    std::filesystem::copy_file(std::filesystem::path(LV_SOURCE_DIR) / "data/conf/Config-321921400",
                               dir / "conf/Config-321921400");
    station = std::make_unique<StationDouble>(device, dir.path(), ui);
    ASSERT_TRUE(station->connect());
    device.set_RebootDevice(lv_device::reboot::kIdle);
    resetRunMode();
  }
  void TearDown() override {
    resetRunMode();
    platform::setProgramFolderForTesting(std::nullopt);
  }
  // The files in the station folder's kept folder whose names begin with `prefix`.
  std::vector<std::filesystem::path> keptFiles(std::string_view prefix) const {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir / std::string(platform::kKeptFolderName), ec))
      if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    return found;
  }
  static void resetRunMode() {
    testprogram::testitem::g_RunIsBatch = false;
    testprogram::testitem::p_RunBatch_Recovery = false;
    testprogram::testitem::g_BatchRebootPolls = testprogram::testitem::kRebootPolls;
  }

  // The simulated controller's restart knobs, under its lock.
  template <typename Change>
  void restartKnobs(Change&& change) {
    std::lock_guard lock(controller.flash->mutex);
    change(controller.flash->restart);
  }
};

}  // namespace testsupport
