#pragma once
// A station-side controller object on a simulated controller, on the virtual clock.

#include <string>
#include <string_view>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "platform/hid/host.h"
#include "platform/virtual_clock.h"
#include "sim/host.h"
#include "sim/lumivane_controller.h"
#include "tests/support/scripted_ui.h"

namespace lv_device::testing {

struct Notice {
  std::string text;
  std::string caption;
};

class SimController {
 public:
  explicit SimController(std::string_view profileName) : SimController(*sim::lumivaneProfile(profileName)) {}
  // A profile a test changed (identity, platform, USB ids).
  explicit SimController(sim::LumivaneProfile profile)
      : profile_(std::move(profile)),
        sim_(sim::makeLumivaneController(profile_)),
        host_(sim_.core),
        scopedHost_(host_) {
    ui.onShow([this](const ::ScriptedUi::Shown& shown) {
      notices.push_back({shown.text, shown.caption});
      if (onNotice) onNotice();
    });
  }

  // Finds and opens the touch interface by the profile's ids, as the connection pass does.
  bool attach() {
    device.m_Parameters.setMyUsbVid(profile_.usb.vendorId);
    device.m_Parameters.setMyUsbPid(profile_.usb.productId);
    device.m_HidTouch->findDevice(profile_.usb.vendorId, profile_.usb.productId);
    return device.m_HidTouch->isDeviceAttached();
  }
  // attach() and then the identification read the connection pass makes next:
  // where tests of what an identified controller does start.
  bool attachIdentified() {
    if (!attach()) return false;
    device.readDeviceID();
    return true;
  }
  bool attachVendor() {
    device.m_HidCustom->findDevice(profile_.usb.vendorId, profile_.usb.productId);
    return device.m_HidCustom->isDeviceAttached();
  }
  void addParameter(std::string_view name, std::int32_t value) {
    device.m_Parameters.insertEntry(name, "", 0, 0, 0, value, 2, -100000, 100000);
    device.m_Parameters.create_label_vector_map();
  }

  platform::VirtualClock clock;
  platform::ScopedClock scopedClock{clock};
  sim::LumivaneProfile profile_;
  sim::LumivaneController sim_;
  sim::Host host_;
  hid::ScopedHost scopedHost_;
  ::ScriptedUi ui;
  platform::ScopedUi scopedUi{ui};
  LumivaneDevice device;
  std::vector<Notice> notices;
  std::function<void()> onNotice;
};

}  // namespace lv_device::testing
