#pragma once
// The item kinds a program file can name, each by the description it keeps beside
// itself, and the making of each as the loader makes it: sub-type, position,
// display name and controller object, plus the window handle for the drawing and
// panel-shift kinds.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "engine_core/item_kind_description.h"
#include "engine_core/test_item.h"

namespace lv_device {
class LumivaneDevice;
}

namespace testprogram {

using testitem::WindowHandle;

// The kind a `TestType` text names; exact, case-sensitive. The legacy texts
// "OpenShort_Adv", "OpenShort_Cell" and "NoiseTest_Adv" name their plain kinds.
std::optional<ItemKind> kindOfTestType(std::string_view testType);
bool isKnownTestType(std::string_view testType);

// The name a kind is written under in program files.
std::string_view canonicalTestType(ItemKind kind);

// The kind of an existing item.
ItemKind kindOfItem(const testitem::TestItem& item);

// The extra relays a kind's items get beyond start and stop.
KindRelays relaysOfKind(ItemKind kind);

// Every kind's description, in the order the catalogue offers them; the base kind
// comes last.
std::span<const KindDescription* const> itemKinds();
const KindDescription& descriptionOf(ItemKind kind);

std::shared_ptr<testitem::TestItem> makeItem(ItemKind kind, std::uint32_t subType,
                                             std::int32_t position, std::string_view displayName,
                                             lv_device::LumivaneDevice* device,
                                             WindowHandle window);

// Drawing and panel-shift items take the window handle; other kinds ignore it.
void giveWindowHandle(testitem::TestItem& item, WindowHandle window);

}  // namespace testprogram
