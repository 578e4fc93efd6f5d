/*
 * Translates between the three forms a kind of item takes: the text in a program file, the enum
 * value and the class of a live object. Loading runs from text through kindOfTestType to makeItem,
 * and saving runs back from the object through kindOfItem to canonicalTestType. Both text
 * directions read the one table kTestTypes, so its row order decides what is written. A new kind
 * needs a table row, a cast in kindOfItem and a case in makeItem to survive a save and a reload.
 */
#include "engine/program/item_factory.h"

#include <array>
#include <utility>

#include "engine/items/bar_code_info.h"
#include "engine/items/connect_device.h"
#include "engine/items/device_info.h"
#include "engine/items/prog_flash.h"
#include "engine/items/setup_config.h"
#include "panel/electrical/line_to_line.h"
#include "panel/electrical/noise_test.h"
#include "panel/electrical/open_short.h"
#include "panel/electrical/short_check.h"
#include "panel/touch/draw_bar.h"
#include "panel/touch/panel_shift.h"
#include "panel/touch/touch_panel.h"

namespace testprogram {
namespace {

using namespace testitem;

// The size must match the rows: a larger one would compile and fill up with empty texts of enum
// value zero, making an empty TestType a known ConnectDevice.
constexpr std::array<std::pair<std::string_view, ItemKind>, 16> kTestTypes{{
    {"ConnectDevice", ItemKind::ConnectDevice},
    {"DeviceInfo", ItemKind::DeviceInfo},
    {"OpenShort", ItemKind::OpenShort},
    {"OpenShort_Adv", ItemKind::OpenShort},
    {"OpenShort_Cell", ItemKind::OpenShort},
    {"NoiseTest", ItemKind::NoiseTest},
    {"NoiseTest_Adv", ItemKind::NoiseTest},
    {"ProgFlash", ItemKind::ProgFlash},
    {"SetupConfig", ItemKind::SetupConfig},
    {"DrawBar", ItemKind::DrawBar},
    {"TouchPanel", ItemKind::TouchPanel},
    {"PanelShift", ItemKind::PanelShift},
    {"ShortCheck", ItemKind::ShortCheck},
    {"BarCodeInfo", ItemKind::BarCodeInfo},
    {"LineToLine", ItemKind::LineToLine},
    {"TestItem", ItemKind::Base},
}};

}  // namespace

std::optional<ItemKind> kindOfTestType(std::string_view testType) {
  for (const auto& [text, kind] : kTestTypes)
    if (text == testType) return kind;
  return std::nullopt;
}

bool isKnownTestType(std::string_view testType) { return kindOfTestType(testType).has_value(); }

// Legacy texts are normalised here: an item loaded as OpenShort_Cell has kind OpenShort, and the
// scan stops at the plain OpenShort row before reaching the variants.
std::string_view canonicalTestType(ItemKind kind) {
  // The first row of each kind is its own name; the legacy rows follow it.
  for (const auto& [text, rowKind] : kTestTypes)
    if (rowKind == kind) return text;
  return "TestItem";
}

// The first match wins. A cast also succeeds for a derived class, so a class that derives from
// another listed one has to be tested before it. Anything unmatched counts as Base, which
// saveProgram writes without its settings.
ItemKind kindOfItem(const TestItem& item) {
  if (dynamic_cast<const ConnectDevice*>(&item)) return ItemKind::ConnectDevice;
  if (dynamic_cast<const DeviceInfo*>(&item)) return ItemKind::DeviceInfo;
  if (dynamic_cast<const OpenShort*>(&item)) return ItemKind::OpenShort;
  if (dynamic_cast<const NoiseTest*>(&item)) return ItemKind::NoiseTest;
  if (dynamic_cast<const ProgFlash*>(&item)) return ItemKind::ProgFlash;
  if (dynamic_cast<const SetupConfig*>(&item)) return ItemKind::SetupConfig;
  if (dynamic_cast<const DrawBar*>(&item)) return ItemKind::DrawBar;
  if (dynamic_cast<const TouchPanel*>(&item)) return ItemKind::TouchPanel;
  if (dynamic_cast<const PanelShift*>(&item)) return ItemKind::PanelShift;
  if (dynamic_cast<const ShortCheck*>(&item)) return ItemKind::ShortCheck;
  if (dynamic_cast<const BarCodeInfo*>(&item)) return ItemKind::BarCodeInfo;
  if (dynamic_cast<const LineToLine*>(&item)) return ItemKind::LineToLine;
  return ItemKind::Base;
}

KindRelays relaysOfKind(ItemKind kind) {
  switch (kind) {
    case ItemKind::ProgFlash:
      // The values follow the field order of KindRelays: monitorReset, then conDisconButton.
      return {true, true};
    case ItemKind::SetupConfig:
      return {true, false};
    default:
      return {};
  }
}

std::shared_ptr<TestItem> makeItem(ItemKind kind, std::uint32_t subType, std::int32_t position,
                                   std::string_view name, lv_device::LumivaneDevice* device,
                                   WindowHandle window) {
  // There is no default label, so a compiler that checks enum switches can point out a kind added
  // without a case. Base leaves the switch and gets the plain TestItem below.
  switch (kind) {
    case ItemKind::ConnectDevice:
      return std::make_shared<ConnectDevice>(subType, position, name, device);
    case ItemKind::DeviceInfo:
      return std::make_shared<DeviceInfo>(subType, position, name, device);
    case ItemKind::OpenShort:
      return std::make_shared<OpenShort>(subType, position, name, device);
    case ItemKind::NoiseTest:
      return std::make_shared<NoiseTest>(subType, position, name, device);
    case ItemKind::ProgFlash:
      return std::make_shared<ProgFlash>(subType, position, name, device);
    case ItemKind::SetupConfig:
      return std::make_shared<SetupConfig>(subType, position, name, device);
    case ItemKind::DrawBar:
      return std::make_shared<DrawBar>(subType, position, name, device, window);
    case ItemKind::TouchPanel:
      return std::make_shared<TouchPanel>(subType, position, name, device);
    case ItemKind::PanelShift:
      return std::make_shared<PanelShift>(subType, position, name, device, window);
    case ItemKind::ShortCheck:
      return std::make_shared<ShortCheck>(subType, position, name, device);
    case ItemKind::BarCodeInfo:
      return std::make_shared<BarCodeInfo>(subType, position, name, device);
    case ItemKind::LineToLine:
      return std::make_shared<LineToLine>(subType, position, name, device);
    case ItemKind::Base:
      break;
  }
  return std::make_shared<TestItem>(subType, position, name, device);
}

// adopt also calls this for items built elsewhere, so their handle becomes the program's, whatever
// they were constructed with.
void giveWindowHandle(TestItem& item, WindowHandle window) {
  if (auto* drawBar = dynamic_cast<DrawBar*>(&item)) drawBar->set_WindowHandle(window);
  if (auto* panelShift = dynamic_cast<PanelShift*>(&item)) panelShift->set_WindowHandle(window);
}

}  // namespace testprogram
