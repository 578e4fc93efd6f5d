#pragma once
// The firmware kind's names and sub-types. Programming takes the whole
// parameter string as the file's name; the compare and the Obx update read fields.

#include "engine/core/item_kind_description.h"

namespace testprogram::prog_flash_kind {

inline constexpr SubTypeDescription kSubTypes[] = {
    {0, "Program Firmware", "Program firmware is intended to program firmware in flash", "0", 0, 0,
     6000, "Program Firmware"},
    {1, "Compare Firmware", "Compare firmware is intended to compare firmware in flash", "0;0", 0,
     0, 6001, "Compare Firmware"},
    {2, "Update Obx", "Update obx is intended to update firmware and xmls in flash", "0;0;0", 0, 0,
     6002, "Update Obx"},
    {3, "Check Recovery Firmware Exist", "Check if recovery firmware exist in flash or not.", "0",
     0, 0, 6003, "Check Recovery Firmware Exist"},
};

// Its items watch for the controller's reset and may connect and disconnect it.
inline constexpr KindRelays kRelays{.monitorReset = true, .conDisconButton = true};

inline constexpr KindDescription kDescription{ItemKind::ProgFlash, "ProgFlash", {}, kRelays,
                                              kSubTypes};

}  // namespace testprogram::prog_flash_kind
