/*
 * Checks that a setting picks the simulated host only for "sim" and its listed variants, picks
 * another host when unset or "hidraw", and ends in an exception for other text instead of falling
 * back to the simulator.
 */
#include <gtest/gtest.h>

#include "sim/host.h"
#include "ui/core/hid_host_selection.h"

using LumivaneGUI::HidHostSelectionError;
using LumivaneGUI::makeHostFromSetting;

TEST(HidHostSelection, SimValuesGiveTheSimulatedHost) {
  for (const char* value : {"sim", "sim:S", "sim:T", "sim:S2"}) {
    const auto host = makeHostFromSetting(value);
    ASSERT_TRUE(host) << value;
    EXPECT_NE(dynamic_cast<sim::Host*>(host.get()), nullptr) << value;
    EXPECT_EQ(host->enumerate().size(), 2u) << value;
  }
}

TEST(HidHostSelection, UnsetOrHidrawGiveTheRealHost) {
  for (const std::optional<std::string_view> value :
       {std::optional<std::string_view>{}, std::optional<std::string_view>{"hidraw"}}) {
    const auto host = makeHostFromSetting(value);
    ASSERT_TRUE(host);
    EXPECT_EQ(dynamic_cast<sim::Host*>(host.get()), nullptr);
  }
}

TEST(HidHostSelection, AnythingElseIsAClearErrorNotTheSimulator) {
  for (const char* value : {"simulator", "sim:", "sim:Q", "HIDRAW", "usb"}) {
    // A returned host is the failure here, so ADD_FAILURE names the value that got through and the
    // loop still tries the rest.
    try {
      makeHostFromSetting(value);
      ADD_FAILURE() << value << " was taken";
    } catch (const HidHostSelectionError& e) {
      EXPECT_NE(std::string(e.what()).find("LUMIVANE_HID="), std::string::npos);
    }
  }
}
