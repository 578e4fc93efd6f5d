#include "engine/items/prog_flash.h"

#include "engine/items/kind_setup.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 18;

constexpr KindSubType kSubTypes[] = {
    {0, "Program Firmware", "Program firmware is intended to program firmware in flash", "0"},
    {1, "Compare Firmware", "Compare firmware is intended to compare firmware in flash", "0;0"},
    {2, "Update Obx", "Update obx is intended to update firmware and xmls in flash", "0;0;0"},
    {3, "Check Recovery Firmware Exist", "Check if recovery firmware exist in flash or not.", "0"},
};

}  // namespace

ProgFlash::ProgFlash(std::uint32_t subType) : TestItem(subType) { SetupKind(subType); }

ProgFlash::ProgFlash(std::uint32_t subType, std::int32_t position, std::string_view displayName)
    : TestItem(subType, position, displayName) {
  SetupKind(subType);
}

ProgFlash::ProgFlash(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                     lv_device::LumivaneDevice* device)
    : TestItem(subType, position, displayName, device) {
  SetupKind(subType);
}

void ProgFlash::SetupKind(std::uint32_t subType) {
  m_XML_TestType = "ProgFlash";
  if (const KindSubType* row = FindSubType(kSubTypes, subType)) {
    m_XML_TestName = row->name;
    m_Description = row->description;
    m_StrValue = row->params;
  }
  m_Type = "ProgFlash\t: " + m_XML_TestName;
  m_enConsole = true;
  m_enLog = true;
  m_LowLimit = 0;
  m_HighLimit = 0;
}

void ProgFlash::Execute() { FailNotAvailable("ProgFlash", kProgressSteps); }

void ProgFlash::Dispose(bool disposing) { TestItem::Dispose(disposing); }

}  // namespace testprogram::testitem
