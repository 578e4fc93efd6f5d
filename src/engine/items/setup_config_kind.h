#pragma once
// The parameter-file kind's names, sub-types and settings. Programming takes the
// whole parameter string as the file's name; the compare reads fields. The option
// and the switches are read through their rows, as the editor shows them.

#include "engine_core/item_kind_description.h"

namespace testprogram::setup_config_kind {
using namespace rows;

inline constexpr ItemRow kCompareXmlFile = textField("XML(S) File", 0, "xml", "xmls");
inline constexpr ItemRow kReburnOption =
    optionRow("Reburn Option : 0:N/A, 1:Reboot DUT, 2:Restore PFlash", RowSource::Field, 1);
inline constexpr ItemRow kReburnTimes =
    fieldRow("Reburn XML(S) File Times", 2, "0", "10", limited(0, 10));

inline constexpr ItemRow kProgramOption =
    optionRow("0:N/A, 1:Reboot DUT, 2:Restore PFlash", RowSource::LowLimit);
inline constexpr ItemRow kBypassCalibration = switchRow("Bypass Calib Data", RowSource::LowLimit);
inline constexpr ItemRow kBypassReferenceImage =
    switchRow("Bypass AUTOCAL_GEN_CONF", RowSource::HighLimit);

inline constexpr ItemRow kProgramRows[] = {
    kProgramOption,
    wholeText("XML(S) File", "xml", "xmls"),
};
inline constexpr ItemRow kCompareRows[] = {
    kBypassCalibration,
    kBypassReferenceImage,
    kCompareXmlFile,
    kReburnOption,
    kReburnTimes,
};

inline constexpr SubTypeDescription kSubTypes[] = {
    {.subType = 0,
     .name = "Program Flash (XMLS)",
     .description =
         "Program Flash (All parameters in Flash) is intended to program all parameters in flash",
     .params = "0",
     .code = 5000,
     .displayName = "Program Flash (XMLS)",
     .shownDefault = "0",
     .rows = kProgramRows,
     .fixedOnStore = {.high = 0}},
    {.subType = 1,
     .name = "Compare Flash (XMLS)",
     .description =
         "Compare Flash (All parameters in Flash) is intended to compare all parameters in flash",
     .params = "0;0;0",
     .code = 5001,
     .displayName = "Compare Flash (XMLS)",
     .shownDefault = "0;0;0",
     .rows = kCompareRows},
    {.subType = 3,
     .name = "Program Flash New (XMLS)",
     .description = "Program Flash is intended to program all parameters in the new way"},
    {.subType = 6,
     .name = "Program RAM (XMLS)",
     .description =
         "Program RAM (All parameters in RAM) is intended to program all parameters in RAM"},
};

inline constexpr KindDescription kDescription{
    ItemKind::SetupConfig, "SetupConfig", {}, {.monitorReset = true}, kSubTypes};

}  // namespace testprogram::setup_config_kind
