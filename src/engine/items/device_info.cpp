#include "engine/items/device_info.h"

#include "engine/core/test_item_services.h"
#include "engine/items/kind_setup.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 5;

constexpr KindSubType kSubTypes[] = {
    {15, "Check FWID",
     "Device Info is intended to get identifiers of the Lumivane device, or Panel Dimension", ""},
    {107, "Get HW/SN/FW", "Get HW/SN/FW is intended to get HW_ID, SN and FW_ID values", ""},
    {16, "Check External Library",
     "Check External Library is intended to exame external library be used or not.", ""},
    {200, "Check RefImg Status",
     "Device Info is intended to compare AUTOCAL_GEN_CONF value in flash", ""},
};

}  // namespace

DeviceInfo::DeviceInfo(std::uint32_t subType) : TestItem(subType) { SetupKind(subType); }

DeviceInfo::DeviceInfo(std::uint32_t subType, std::int32_t position, std::string_view displayName)
    : TestItem(subType, position, displayName) {
  SetupKind(subType);
}

DeviceInfo::DeviceInfo(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                       lv_device::LumivaneDevice* device)
    : TestItem(subType, position, displayName, device) {
  SetupKind(subType);
}

void DeviceInfo::SetupKind(std::uint32_t subType) {
  services::trace("DeviceInfo::SetupDesc()");
  m_XML_TestType = "DeviceInfo";
  if (const KindSubType* row = FindSubType(kSubTypes, subType)) {
    m_XML_TestName = row->name;
    m_Description = row->description;
  }
  m_Type = "DeviceInfo\t: " + m_XML_TestName;
  m_enConsole = true;
  m_enLog = true;
}

void DeviceInfo::Execute() { FailNotAvailable("DeviceInfo", kProgressSteps); }

void DeviceInfo::Dispose(bool disposing) { TestItem::Dispose(disposing); }

}  // namespace testprogram::testitem
