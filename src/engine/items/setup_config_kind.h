#pragma once
// The parameter-file kind's names and sub-types. Programming takes the
// whole parameter string as the file's name; the compare reads fields.

#include "engine/core/item_kind_description.h"

namespace testprogram::setup_config_kind {

inline constexpr SubTypeDescription kSubTypes[] = {
    {0, "Program Flash (XMLS)",
     "Program Flash (All parameters in Flash) is intended to program all parameters in flash", "0",
     0, 0, 5000, "Program Flash (XMLS)"},
    {1, "Compare Flash (XMLS)",
     "Compare Flash (All parameters in Flash) is intended to compare all parameters in flash",
     "0;0;0", 0, 0, 5001, "Compare Flash (XMLS)"},
    {3, "Program Flash New (XMLS)",
     "Program Flash is intended to program all parameters in the new way", ""},
    {6, "Program RAM (XMLS)",
     "Program RAM (All parameters in RAM) is intended to program all parameters in RAM", ""},
};

inline constexpr KindDescription kDescription{
    ItemKind::SetupConfig, "SetupConfig", {}, {.monitorReset = true}, kSubTypes};

}  // namespace testprogram::setup_config_kind
