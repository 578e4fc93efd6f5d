/*
 * Maps item kinds to their names, relays and constructors through one compile-time table, kKinds.
 * Texts from program files become a kind through kindOfTestType, and the kind then leads through
 * entryOf to its description or its maker. The lookups share this table and nothing here changes
 * at run time, so the order of calls does not matter.
 */
#include "engine/program/item_factory.h"

#include <array>
#include <type_traits>

#include "engine/items/bar_code_info.h"
#include "engine/items/bar_code_info_kind.h"
#include "engine/items/connect_device.h"
#include "engine/items/connect_device_kind.h"
#include "engine/items/device_info.h"
#include "engine/items/device_info_kind.h"
#include "engine/items/prog_flash.h"
#include "engine/items/prog_flash_kind.h"
#include "engine/items/setup_config.h"
#include "engine/items/setup_config_kind.h"
#include "panel/electrical/line_to_line.h"
#include "panel/electrical/line_to_line_kind.h"
#include "panel/electrical/noise_test.h"
#include "panel/electrical/noise_test_kind.h"
#include "panel/electrical/open_short.h"
#include "panel/electrical/open_short_kind.h"
#include "panel/electrical/short_check.h"
#include "panel/electrical/short_check_kind.h"
#include "panel/touch/draw_bar.h"
#include "panel/touch/draw_bar_kind.h"
#include "panel/touch/panel_shift.h"
#include "panel/touch/panel_shift_kind.h"
#include "panel/touch/touch_panel.h"
#include "panel/touch/touch_panel_kind.h"

namespace testprogram {
namespace {

using namespace testitem;

using MakeFn = std::shared_ptr<TestItem> (*)(std::uint32_t, std::int32_t, std::string_view,
                                             lv_device::LumivaneDevice*, WindowHandle);

// Gives every kind's constructor the one signature MakeFn needs. A kind whose constructor accepts
// a window handle receives it; for the others the handle is dropped. The branch not taken is
// discarded at compile time, so a kind needs only one of the two constructors.
template <typename Kind>
std::shared_ptr<TestItem> made(std::uint32_t subType, std::int32_t position, std::string_view name,
                               lv_device::LumivaneDevice* device, WindowHandle window) {
  if constexpr (std::is_constructible_v<Kind, std::uint32_t, std::int32_t, std::string_view,
                                        lv_device::LumivaneDevice*, WindowHandle>) {
    return std::make_shared<Kind>(subType, position, name, device, window);
  } else {
    return std::make_shared<Kind>(subType, position, name, device);
  }
}

// One row of the table: what a kind says about itself, and the function that builds it.
struct KindEntry {
  const KindDescription* description;
  MakeFn make;
};

// Adding a kind: its description beside it and one row here (the README lists the
// other places a kind touches).
constexpr std::array kKinds{
    KindEntry{&connect_device_kind::kDescription, &made<ConnectDevice>},
    KindEntry{&device_info_kind::kDescription, &made<DeviceInfo>},
    KindEntry{&short_check_kind::kDescription, &made<ShortCheck>},
    KindEntry{&open_short_kind::kDescription, &made<OpenShort>},
    KindEntry{&noise_test_kind::kDescription, &made<NoiseTest>},
    KindEntry{&prog_flash_kind::kDescription, &made<ProgFlash>},
    KindEntry{&setup_config_kind::kDescription, &made<SetupConfig>},
    KindEntry{&draw_bar_kind::kDescription, &made<DrawBar>},
    KindEntry{&touch_panel_kind::kDescription, &made<TouchPanel>},
    KindEntry{&panel_shift_kind::kDescription, &made<PanelShift>},
    KindEntry{&bar_code_info_kind::kDescription, &made<BarCodeInfo>},
    KindEntry{&line_to_line_kind::kDescription, &made<LineToLine>},
    KindEntry{&kBaseItemKind, &made<TestItem>},
};

// Collects the description pointers in table order at compile time, because itemKinds hands out a
// span of pointers and the rows of kKinds also hold makers.
constexpr auto kDescriptions = [] {
  std::array<const KindDescription*, kKinds.size()> all{};
  for (std::size_t i = 0; i < kKinds.size(); ++i) all[i] = kKinds[i].description;
  return all;
}();

// A kind without a row falls back to the last one, so the base kind must stay at the end of
// kKinds. Callers can then use the result without a check: makeItem builds a plain TestItem for
// such a kind.
const KindEntry& entryOf(ItemKind kind) {
  for (const KindEntry& entry : kKinds)
    if (entry.description->kind == kind) return entry;
  return kKinds.back();
}

}  // namespace

// The span views static storage, so it stays valid for the whole program run.
std::span<const KindDescription* const> itemKinds() { return kDescriptions; }

const KindDescription& descriptionOf(ItemKind kind) { return *entryOf(kind).description; }

// Compares a kind's own name, then its legacy names, before going on to the next row; if two rows
// shared a text, the earlier would win. The base kind is in the table too, so its name is also
// known.
std::optional<ItemKind> kindOfTestType(std::string_view testType) {
  for (const KindDescription* kind : kDescriptions) {
    if (kind->name == testType) return kind->kind;
    for (std::string_view legacy : kind->legacyNames)
      if (legacy == testType) return kind->kind;
  }
  return std::nullopt;
}

bool isKnownTestType(std::string_view testType) { return kindOfTestType(testType).has_value(); }

// Older texts are not kept: "OpenShort_Adv" read from a file is written back under the plain
// kind's name.
std::string_view canonicalTestType(ItemKind kind) { return descriptionOf(kind).name; }

ItemKind kindOfItem(const TestItem& item) { return item.Kind(); }

KindRelays relaysOfKind(ItemKind kind) { return descriptionOf(kind).relays; }

// The window is passed whatever the kind; made decides whether the constructor sees it.
std::shared_ptr<TestItem> makeItem(ItemKind kind, std::uint32_t subType, std::int32_t position,
                                   std::string_view name, lv_device::LumivaneDevice* device,
                                   WindowHandle window) {
  return entryOf(kind).make(subType, position, name, device, window);
}

void giveWindowHandle(TestItem& item, WindowHandle window) { item.set_WindowHandle(window); }

}  // namespace testprogram
