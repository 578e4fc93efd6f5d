/*
 * Checks what the setup items say about themselves and how they behave when no working controller
 * answers. One table, built by setupTable(), drives two of the tests: one compares each item with
 * its row, the other executes each item and expects a failure. The rows carry a function that
 * makes the item, so both tests create fresh items from the same data. The remaining tests build
 * items directly, for sub-types outside the table, for the starting values of fields and for a
 * device that was never attached.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "engine/items/bar_code_info.h"
#include "engine/items/connect_device.h"
#include "engine/items/device_info.h"
#include "engine/items/prog_flash.h"
#include "engine/items/setup_config.h"
#include "platform/virtual_clock.h"
#include "support/item_kind_rows.h"

namespace testprogram::testitem {
namespace {

using SetupRow = testsupport::ItemKindRow;

// Fixes the item type and leaves sub-type and device open until the call, so that rows of
// different classes fit into one table. The lambda captures nothing, and the caller owns the item
// it returns.
template <typename T>
testsupport::MakeItem maker() {
  return [](std::uint32_t s, lv_device::LumivaneDevice* d) {
    return std::make_unique<T>(s, 0, "Default", d);
  };
}

// A label is the kind, a tab, a colon and the name, so a renamed item needs both its name and its
// label changed here. The sub-type numbers have gaps and are not in order, so a row is never to be
// found by its position.
std::vector<SetupRow> setupTable() {
  return {
      {maker<ProgFlash>(), 0, "ProgFlash", "Program Firmware", "ProgFlash\t: Program Firmware",
       "Program firmware is intended to program firmware in flash", "0", 0, 0},
      {maker<ProgFlash>(), 1, "ProgFlash", "Compare Firmware", "ProgFlash\t: Compare Firmware",
       "Compare firmware is intended to compare firmware in flash", "0;0", 0, 0},
      {maker<ProgFlash>(), 2, "ProgFlash", "Update Obx", "ProgFlash\t: Update Obx",
       "Update obx is intended to update firmware and xmls in flash", "0;0;0", 0, 0},
      {maker<ProgFlash>(), 3, "ProgFlash", "Check Recovery Firmware Exist",
       "ProgFlash\t: Check Recovery Firmware Exist",
       "Check if recovery firmware exist in flash or not.", "0", 0, 0},
      {maker<SetupConfig>(), 0, "SetupConfig", "Program Flash (XMLS)",
       "SetupConfig\t: Program Flash (XMLS)",
       "Program Flash (All parameters in Flash) is intended to program all parameters in flash",
       "0", 0, 0},
      {maker<SetupConfig>(), 1, "SetupConfig", "Compare Flash (XMLS)",
       "SetupConfig\t: Compare Flash (XMLS)",
       "Compare Flash (All parameters in Flash) is intended to compare all parameters in flash",
       "0;0;0", 0, 0},
      {maker<SetupConfig>(), 3, "SetupConfig", "Program Flash New (XMLS)",
       "SetupConfig\t: Program Flash New (XMLS)",
       "Program Flash is intended to program all parameters in the new way", "", 0, 0},
      {maker<SetupConfig>(), 6, "SetupConfig", "Program RAM (XMLS)",
       "SetupConfig\t: Program RAM (XMLS)",
       "Program RAM (All parameters in RAM) is intended to program all parameters in RAM", "", 0,
       0},
      {maker<DeviceInfo>(), 15, "DeviceInfo", "Check FWID", "DeviceInfo\t: Check FWID",
       "Device Info is intended to get identifiers of the Lumivane device, or Panel Dimension", "",
       0, 0},
      {maker<DeviceInfo>(), 107, "DeviceInfo", "Get HW/SN/FW", "DeviceInfo\t: Get HW/SN/FW",
       "Get HW/SN/FW is intended to get HW_ID, SN and FW_ID values", "", 0, 0},
      {maker<DeviceInfo>(), 16, "DeviceInfo", "Check External Library",
       "DeviceInfo\t: Check External Library",
       "Check External Library is intended to exame external library be used or not.", "", 0, 0},
      {maker<DeviceInfo>(), 200, "DeviceInfo", "Check RefImg Status",
       "DeviceInfo\t: Check RefImg Status",
       "Device Info is intended to compare AUTOCAL_GEN_CONF value in flash", "", 0, 0},
      {maker<ConnectDevice>(), 2, "ConnectDevice", "Reset Device", "ConnectDevice\t: Reset Device",
       "Reset Device is intended to send reboot command to device", "", 0, 1},
      {maker<BarCodeInfo>(), 0, "BarCodeInfo", "Get BarCode", "BarCodeInfo\t: Get BarCode",
       "Get BarCode.", "19;0", 0, 1},
  };
}

TEST(SetupItemKinds, NamesLabelsDescriptionsAndDefaults) {
  for (const SetupRow& row : setupTable()) testsupport::expectItemMatchesRow(row);
}

// A number without an entry of its own still gives a usable item: the kind stays, the name falls
// back to "New Item". ConnectDevice keeps its high limit of 1 even for sub-type 5, whereas the
// default text is lost: BarCodeInfo has "19;0" for sub-type 0 and an empty string for 1.
TEST(SetupItemKinds, UnlistedSubTypesKeepTheKindAndTheBaseName) {
  ConnectDevice reset(5);
  EXPECT_EQ(reset.get_XML_TestType(), "ConnectDevice");
  EXPECT_EQ(reset.get_XML_TestName(), "New Item");
  EXPECT_EQ(reset.get_HighLimit(), 1.0);
  ProgFlash flash(9);
  EXPECT_EQ(flash.get_Type(), "ProgFlash\t: New Item");
  EXPECT_EQ(flash.get_StrValue(), "");
  BarCodeInfo bar(1);
  EXPECT_EQ(bar.get_StrValue(), "");
}

// These items are made from the sub-type alone, without a device, so reading the fields must not
// need one.
TEST(SetupItemKinds, FieldsStartEmpty) {
  ProgFlash flash(1);
  EXPECT_EQ(flash.get_BINFilePath(), "");
  EXPECT_EQ(flash.get_ReburnOption(), 0);
  EXPECT_EQ(flash.get_ReburnBINFileTimes(), 0);
  SetupConfig config(1);
  EXPECT_EQ(config.get_XMLFilePath(), "");
  EXPECT_EQ(config.get_ReburnXMLFileTimes(), 0);
  BarCodeInfo bar(0);
  EXPECT_EQ(bar.get_BarCodeLength(), 0);
  EXPECT_EQ(bar.get_UseCountdown(), 0);
}

// A controller object that claims an attached type S controller with nothing
// behind it: every setup item fails, none passes.
TEST(SetupItemKinds, RunsWithNothingBehindTheControllerNeverPass) {
  // The clock is declared first and so destroyed last: the pauses of the items run on virtual
  // time, and the device goes away while that clock is still in place.
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  lv_device::LumivaneDevice device;
  // These settings make the device look connected and booted. Without them an item could stop at
  // the open-device error of the next test and never get as far as talking to the controller.
  device.set_ControllerType("S");
  device.m_HidTouch->deviceAttached = true;
  device.set_DeviceBootReady(true);
  for (const SetupRow& row : setupTable()) {
    // Each row gets a new item, but all rows share the one device.
    const std::unique_ptr<TestItem> item = row.make(row.subType, &device);
    SCOPED_TRACE(std::string(row.label));
    item->Execute();
    // The state must be Fail, not Error, and it must come with a code and a text, so that no item
    // fails silently.
    EXPECT_EQ(item->getState(), t_TState::Fail);
    EXPECT_NE(item->get_Errorcode(), 0u);
    EXPECT_FALSE(item->get_ErrorMsg().empty());
  }
}

// A device left as constructed has no controller attached. That is reported as Error with code
// 1001, a state of its own, so that a missing device is not mistaken for a failed test.
TEST(SetupItemKinds, MissingControllerReportsOpenDeviceError) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  lv_device::LumivaneDevice device;
  ProgFlash item(0, 0, "fw", &device);
  item.Execute();
  EXPECT_EQ(item.getState(), t_TState::Error);
  EXPECT_EQ(item.get_Errorcode(), 1001u);
  EXPECT_EQ(item.get_ErrorMsg(), "Open Device Error");
}

}  // namespace
}  // namespace testprogram::testitem
