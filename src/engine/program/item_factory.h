#pragma once
// The item kinds a program file can name, and the making of each as the loader
// makes it: sub-type, position, display name and controller object, plus the
// window handle for the drawing and panel-shift kinds.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/test_item.h"

namespace lv_device {
class LumivaneDevice;
}

namespace testprogram {

using testitem::WindowHandle;

enum class ItemKind {
  ConnectDevice,
  DeviceInfo,
  OpenShort,
  NoiseTest,
  ProgFlash,
  SetupConfig,
  DrawBar,
  TouchPanel,
  PanelShift,
  ShortCheck,
  BarCodeInfo,
  LineToLine,
  Base,
};

// The kind a `TestType` text names; exact, case-sensitive. The legacy texts
// "OpenShort_Adv", "OpenShort_Cell" and "NoiseTest_Adv" name their plain kinds.
std::optional<ItemKind> kindOfTestType(std::string_view testType);
bool isKnownTestType(std::string_view testType);

// The name a kind is written under in program files.
std::string_view canonicalTestType(ItemKind kind);

// The kind of an existing item, from its class.
ItemKind kindOfItem(const testitem::TestItem& item);

// The extra relays a kind's items get beyond start and stop.
struct KindRelays {
  bool monitorReset = false;
  bool conDisconButton = false;
};
KindRelays relaysOfKind(ItemKind kind);

std::shared_ptr<testitem::TestItem> makeItem(ItemKind kind, std::uint32_t subType,
                                             std::int32_t position, std::string_view displayName,
                                             lv_device::LumivaneDevice* device,
                                             WindowHandle window);

// Drawing and panel-shift items take the window handle; other kinds ignore it.
void giveWindowHandle(testitem::TestItem& item, WindowHandle window);

}  // namespace testprogram
