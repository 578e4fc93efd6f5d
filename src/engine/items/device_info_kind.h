#pragma once
// The identity kind's names, sub-types and the identity check's settings: four
// groups of eight characters of the parameter string.

#include "engine_core/item_kind_description.h"

namespace testprogram::device_info_kind {
using namespace rows;

inline constexpr ItemRow kCheckFwidRows[] = {
    {"Hardware ID (HEX)", RowSource::Characters, 0, "00000000", "FFFFFFFF", RowDisplay::HexUpper,
     kAny, 0},
    {"Firmware ID (HEX)", RowSource::Characters, 8, "00000000", "FFFFFFFF", RowDisplay::HexUpper,
     kAny, 0},
    {"TP Weight", RowSource::Characters, 16, "1", "127", RowDisplay::HexInteger, limited(1, 127),
     0},
    {"TP Height", RowSource::Characters, 24, "1", "79", RowDisplay::HexInteger, limited(1, 79), 0},
};

inline constexpr SubTypeDescription kSubTypes[] = {
    {.subType = 15,
     .name = "Check FWID",
     .description =
         "Device Info is intended to get identifiers of the Lumivane device, or Panel Dimension",
     .code = 2000,
     .displayName = "Check FWID",
     .rows = kCheckFwidRows,
     .fixedOnStore = {.low = 0, .high = 0}},
    {.subType = 107,
     .name = "Get HW/SN/FW",
     .description = "Get HW/SN/FW is intended to get HW_ID, SN and FW_ID values",
     .code = 2001,
     .displayName = "Get HW/SN/FW",
     .fixedOnStore = {.low = 0, .high = 0, .params = "0"}},
    {.subType = 16,
     .name = "Check External Library",
     .description = "Check External Library is intended to exame external library be used or not.",
     .code = 2003,
     .displayName = "Check External Library",
     .fixedOnStore = {.low = 0, .high = 0, .params = "0"}},
    {.subType = 200,
     .name = "Check RefImg Status",
     .description = "Device Info is intended to compare AUTOCAL_GEN_CONF value in flash"},
};

inline constexpr KindDescription kDescription{
    ItemKind::DeviceInfo, "DeviceInfo", {}, {}, kSubTypes};

}  // namespace testprogram::device_info_kind
