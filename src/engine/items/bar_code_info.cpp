#include "engine/items/bar_code_info.h"

#include "engine/core/test_item_services.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 14;

}  // namespace

BarCodeInfo::BarCodeInfo(std::uint32_t subType) : TestItem(subType) { SetupKind(subType); }

BarCodeInfo::BarCodeInfo(std::uint32_t subType, std::int32_t position, std::string_view displayName)
    : TestItem(subType, position, displayName) {
  SetupKind(subType);
}

BarCodeInfo::BarCodeInfo(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                         lv_device::LumivaneDevice* device)
    : TestItem(subType, position, displayName, device) {
  SetupKind(subType);
}

void BarCodeInfo::SetupKind(std::uint32_t subType) {
  services::trace("BarCodeInfo::SetupDesc()");
  m_XML_TestType = "BarCodeInfo";
  if (subType == 0) {
    m_XML_TestName = "Get BarCode";
    m_Description = "Get BarCode.";
    m_StrValue = "19;0";
  }
  m_Type = "BarCodeInfo\t: " + m_XML_TestName;
  m_LowLimit = 0;
  m_HighLimit = 1;
  m_enConsole = true;
  m_enLog = true;
}

void BarCodeInfo::Execute() { FailNotAvailable("BarCodeInfo", kProgressSteps); }

void BarCodeInfo::Dispose(bool disposing) { TestItem::Dispose(disposing); }

}  // namespace testprogram::testitem
