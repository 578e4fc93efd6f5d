#pragma once
// The parameter-file kind's names, sub-types and settings. Programming takes the
// whole parameter string as the file's name; the compare reads fields.

#include "engine/core/item_kind_description.h"

namespace testprogram::setup_config_kind {
using namespace rows;

inline constexpr ItemRow kCompareXmlFile = textField("XML(S) File", 0, "xml", "xmls");
inline constexpr ItemRow kReburnOption =
    fieldRow("Reburn Option : 0:N/A, 1:Reboot DUT, 2:Restore PFlash", 1, "0", "2", limited(0, 2));
inline constexpr ItemRow kReburnTimes =
    fieldRow("Reburn XML(S) File Times", 2, "0", "10", limited(0, 10));

inline constexpr ItemRow kProgramRows[] = {
    limitRow("0:N/A, 1:Reboot DUT, 2:Restore PFlash", RowSource::LowLimit, "0", "2", limited(0, 2)),
    wholeText("XML(S) File", "xml", "xmls"),
};
inline constexpr ItemRow kCompareRows[] = {
    switchOnWhole("Bypass Calib Data", RowSource::LowLimit),
    switchOnWhole("Bypass AUTOCAL_GEN_CONF", RowSource::HighLimit),
    kCompareXmlFile,
    kReburnOption,
    kReburnTimes,
};

inline constexpr SubTypeDescription kSubTypes[] = {
    {0, "Program Flash (XMLS)",
     "Program Flash (All parameters in Flash) is intended to program all parameters in flash", "0",
     0, 0, 5000, "Program Flash (XMLS)", "0", kProgramRows},
    {1, "Compare Flash (XMLS)",
     "Compare Flash (All parameters in Flash) is intended to compare all parameters in flash",
     "0;0;0", 0, 0, 5001, "Compare Flash (XMLS)", "0;0;0", kCompareRows},
    {3, "Program Flash New (XMLS)",
     "Program Flash is intended to program all parameters in the new way", ""},
    {6, "Program RAM (XMLS)",
     "Program RAM (All parameters in RAM) is intended to program all parameters in RAM", ""},
};

inline constexpr KindDescription kDescription{
    ItemKind::SetupConfig, "SetupConfig", {}, {.monitorReset = true}, kSubTypes};

}  // namespace testprogram::setup_config_kind
