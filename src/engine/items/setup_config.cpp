#include "engine/items/setup_config.h"

#include "engine/core/test_item_services.h"
#include "engine/items/kind_setup.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 14;

constexpr KindSubType kSubTypes[] = {
    {0, "Program Flash (XMLS)",
     "Program Flash (All parameters in Flash) is intended to program all parameters in flash", "0"},
    {1, "Compare Flash (XMLS)",
     "Compare Flash (All parameters in Flash) is intended to compare all parameters in flash",
     "0;0;0"},
    {3, "Program Flash New (XMLS)",
     "Program Flash is intended to program all parameters in the new way", ""},
    {6, "Program RAM (XMLS)",
     "Program RAM (All parameters in RAM) is intended to program all parameters in RAM", ""},
};

}  // namespace

SetupConfig::SetupConfig(std::uint32_t subType) : TestItem(subType) { SetupKind(subType); }

SetupConfig::SetupConfig(std::uint32_t subType, std::int32_t position, std::string_view displayName)
    : TestItem(subType, position, displayName) {
  SetupKind(subType);
}

SetupConfig::SetupConfig(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                         lv_device::LumivaneDevice* device)
    : TestItem(subType, position, displayName, device) {
  SetupKind(subType);
}

void SetupConfig::SetupKind(std::uint32_t subType) {
  services::trace("SetupConfig::SetupDesc()");
  m_XML_TestType = "SetupConfig";
  if (const KindSubType* row = FindSubType(kSubTypes, subType)) {
    m_XML_TestName = row->name;
    m_Description = row->description;
    m_StrValue = row->params;
  }
  m_Type = "SetupConfig\t: " + m_XML_TestName;
  m_enConsole = true;
  m_enLog = true;
}

void SetupConfig::Execute() {
  TestItem::Execute();
  FailNotAvailable("SetupConfig", kProgressSteps);
}

void SetupConfig::Dispose(bool disposing) { TestItem::Dispose(disposing); }

}  // namespace testprogram::testitem
