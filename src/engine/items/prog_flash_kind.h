#pragma once
// The firmware kind's names, sub-types and settings. Programming takes the whole
// parameter string as the file's name; the compare and the Obx update read fields.

#include "engine/core/item_kind_description.h"

namespace testprogram::prog_flash_kind {
using namespace rows;

inline constexpr ItemRow kCompareBinFile = textField("BIN File", 0, "bin", "-");
inline constexpr ItemRow kReburnOption =
    fieldRow("Reburn Option : Restore PFlash (2:Reboot DUT)", 1, "0", "2", limited(0, 2));
inline constexpr ItemRow kReburnTimes =
    fieldRow("Reburn BIN File Times", 2, "0", "10", limited(0, 10));

inline constexpr ItemRow kExecuteFile = textField("Execute File", 0, "exe", "-");
inline constexpr ItemRow kObxFile = textField("Obx File", 1, "obx", "-");
inline constexpr ItemRow kForceIsp = switchField("Force Using ISP", 2);

inline constexpr ItemRow kProgramRows[] = {
    switchOnWhole("Reboot DUT", RowSource::LowLimit),
    limitRow("Restore PFlash (2:Reboot DUT)", RowSource::HighLimit, "0", "2", limited(0, 2)),
    wholeText("BIN File", "bin", "-"),
};
inline constexpr ItemRow kCompareRows[] = {kCompareBinFile, kReburnOption, kReburnTimes};
inline constexpr ItemRow kUpdateObxRows[] = {kExecuteFile, kObxFile, kForceIsp};

inline constexpr SubTypeDescription kSubTypes[] = {
    {0, "Program Firmware", "Program firmware is intended to program firmware in flash", "0", 0, 0,
     6000, "Program Firmware", "0", kProgramRows},
    {1, "Compare Firmware", "Compare firmware is intended to compare firmware in flash", "0;0", 0,
     0, 6001, "Compare Firmware", "0;0;0", kCompareRows},
    {2, "Update Obx", "Update obx is intended to update firmware and xmls in flash", "0;0;0", 0, 0,
     6002, "Update Obx", "0;0;0", kUpdateObxRows},
    {3, "Check Recovery Firmware Exist", "Check if recovery firmware exist in flash or not.", "0",
     0, 0, 6003, "Check Recovery Firmware Exist"},
};

// Its items watch for the controller's reset and may connect and disconnect it.
inline constexpr KindRelays kRelays{.monitorReset = true, .conDisconButton = true};

inline constexpr KindDescription kDescription{ItemKind::ProgFlash, "ProgFlash", {}, kRelays,
                                              kSubTypes};

}  // namespace testprogram::prog_flash_kind
