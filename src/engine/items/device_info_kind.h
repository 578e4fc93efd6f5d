#pragma once
// The identity kind's names, sub-types and the identity check's settings: four
// groups of eight characters of the parameter string.

#include "engine/core/item_kind_description.h"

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
    {15, "Check FWID",
     "Device Info is intended to get identifiers of the Lumivane device, or Panel Dimension", "", 0,
     0, 2000, "Check FWID", "", kCheckFwidRows},
    {107, "Get HW/SN/FW", "Get HW/SN/FW is intended to get HW_ID, SN and FW_ID values", "", 0, 0,
     2001, "Get HW/SN/FW"},
    {16, "Check External Library",
     "Check External Library is intended to exame external library be used or not.", "", 0, 0, 2003,
     "Check External Library"},
    {200, "Check RefImg Status",
     "Device Info is intended to compare AUTOCAL_GEN_CONF value in flash", ""},
};

inline constexpr KindDescription kDescription{
    ItemKind::DeviceInfo, "DeviceInfo", {}, {}, kSubTypes};

}  // namespace testprogram::device_info_kind
