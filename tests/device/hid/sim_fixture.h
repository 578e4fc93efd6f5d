#pragma once
// A simulated controller installed as the process HID host, on a virtual clock.

#include <gtest/gtest.h>

#include <memory>

#include "platform/virtual_clock.h"
#include "sim/host.h"

namespace hidtest {

struct SimFixture : ::testing::Test {
  platform::VirtualClock clock;
  platform::ScopedClock useClock{clock};
  std::shared_ptr<sim::Controller> controller = std::make_shared<sim::Controller>();
  sim::Host host{controller};
  hid::ScopedHost useHost{host};

  std::uint16_t vid() const { return controller->profile().vendorId; }
  std::uint16_t pid() const { return controller->profile().productId; }

  // The set-feature reports the station sent, in order.
  std::vector<std::vector<std::uint8_t>> sentFeatures() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& r : controller->log()) {
      if (r.kind == sim::Controller::LoggedReport::Kind::SetFeature) out.push_back(r.bytes);
    }
    return out;
  }
};

}  // namespace hidtest
