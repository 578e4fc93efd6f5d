#pragma once
// What the station knows of an item kind, written once beside the kind: the name
// program files use for it, and its sub-types with the names, item codes and display
// names the editor offers.

#include <cstdint>
#include <span>
#include <string_view>

namespace testprogram {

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

struct SubTypeDescription {
  std::uint32_t subType;
  std::string_view name;         // the sub-type name in program files and report lines
  std::string_view description;  // what the catalogue's details box shows
  std::string_view params;       // the parameter string a new item starts with
  // The limits a new item starts with, for the kinds that set them by sub-type.
  double low = 0;
  double high = 0;
  // The editor's item code and the display name an inserted item gets; code 0 when
  // the catalogue does not offer the sub-type.
  std::int32_t code = 0;
  std::string_view displayName = {};
};

// The extra relays a kind's items get beyond start and stop.
struct KindRelays {
  bool monitorReset = false;
  bool conDisconButton = false;
};

struct KindDescription {
  ItemKind kind;
  std::string_view name;                          // the `TestType` program files write
  std::span<const std::string_view> legacyNames;  // older texts that name the kind too
  KindRelays relays;
  std::span<const SubTypeDescription> subTypes;  // in the catalogue's order

  constexpr const SubTypeDescription* subType(std::uint32_t number) const {
    for (const SubTypeDescription& row : subTypes)
      if (row.subType == number) return &row;
    return nullptr;
  }
};

inline constexpr KindDescription kBaseItemKind{ItemKind::Base, "TestItem", {}, {}, {}};

}  // namespace testprogram
