#pragma once
// The firmware kind's names, sub-types and settings. Programming takes the whole
// parameter string as the file's name; the compare and the Obx update read fields.

#include "engine_core/item_kind_description.h"

namespace testprogram::prog_flash_kind {
using namespace rows;

inline constexpr ItemRow kCompareBinFile = textField("BIN File", 0, "bin", "-");
inline constexpr ItemRow kReburnOption =
    fieldRow("Reburn Option : Restore PFlash (2:Reboot DUT)", 1, "0", "2", limited(0, 2));
inline constexpr ItemRow kReburnTimes =
    fieldRow("Reburn BIN File Times", 2, "0", "10", limited(0, 10));

inline constexpr ItemRow kExecuteFile = textField("Execute File", 0, "exe", "-");
inline constexpr ItemRow kObxFile = textField("Obx File", 1, "obx", "-");
inline constexpr ItemRow kForceIsp = switchOnOne("Force Using ISP", 2);

inline constexpr ItemRow kRebootDut = switchRow("Reboot DUT", RowSource::LowLimit);
// 1 backs the parameter flash up and restores it, 2 reboots as well: any high limit
// above 0 is a backup, any above 1 a reboot.
inline constexpr ItemRow kRestorePFlash =
    roundedUpRow("Restore PFlash (2:Reboot DUT)", RowSource::HighLimit, "0", "2", limited(0, 2));

inline constexpr ItemRow kProgramRows[] = {
    kRebootDut,
    kRestorePFlash,
    wholeText("BIN File", "bin", "-"),
};
inline constexpr ItemRow kCompareRows[] = {kCompareBinFile, kReburnOption, kReburnTimes};
inline constexpr ItemRow kUpdateObxRows[] = {kExecuteFile, kObxFile, kForceIsp};

inline constexpr SubTypeDescription kSubTypes[] = {
    {.subType = 0,
     .name = "Program Firmware",
     .description = "Program firmware is intended to program firmware in flash",
     .params = "0",
     .code = 6000,
     .displayName = "Program Firmware",
     .shownDefault = "0",
     .rows = kProgramRows},
    {.subType = 1,
     .name = "Compare Firmware",
     .description = "Compare firmware is intended to compare firmware in flash",
     .params = "0;0",
     .code = 6001,
     .displayName = "Compare Firmware",
     .shownDefault = "0;0;0",
     .rows = kCompareRows},
    {.subType = 2,
     .name = "Update Obx",
     .description = "Update obx is intended to update firmware and xmls in flash",
     .params = "0;0;0",
     .code = 6002,
     .displayName = "Update Obx",
     .shownDefault = "0;0;0",
     .rows = kUpdateObxRows},
    {.subType = 3,
     .name = "Check Recovery Firmware Exist",
     .description = "Check if recovery firmware exist in flash or not.",
     .params = "0",
     .code = 6003,
     .displayName = "Check Recovery Firmware Exist"},
};

// Its items watch for the controller's reset and may connect and disconnect it.
inline constexpr KindRelays kRelays{.monitorReset = true, .conDisconButton = true};

inline constexpr KindDescription kDescription{
    ItemKind::ProgFlash, "ProgFlash", {}, kRelays, kSubTypes};

}  // namespace testprogram::prog_flash_kind
