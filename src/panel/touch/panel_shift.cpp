/*
 * Fills a panel-shift item from its kind table and keeps the window handle for later use.
 * SetupDesc always ends up with a row, the listed one or the general fallback, so the copying
 * needs no second path. Execute passes straight to FailNotAvailable.
 */
#include "panel/touch/panel_shift.h"

#include "panel/touch/panel_shift_kind.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 8;

}  // namespace

PanelShift::PanelShift(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                       lv_device::LumivaneDevice* device, WindowHandle windowHandle)
    : TestItem(subType, position, displayName, device), m_WindowHandle(windowHandle) {
  SetupDesc(subType);
}

void PanelShift::SetupDesc(std::uint32_t subType) {
  m_XML_TestType = panel_shift_kind::kDescription.name;
  m_TouchesPerSpot = 150;
  const SubTypeDescription* row = panel_shift_kind::kDescription.subType(subType);
  if (row == nullptr) row = &panel_shift_kind::kMeasureApplyAndWrite;
  m_XML_TestName = row->name;
  // Comparing addresses tells the fallback from a listed row, and only the fallback gets the
  // longer wording. Sub-type 1 gives "Panel Shift\t: Measure Edge Corner".
  m_Type = row == &panel_shift_kind::kMeasureApplyAndWrite
               ? "Panel Shift\t: Measure, apply, and write to flash"
               : "Panel Shift\t: " + m_XML_TestName;
  m_Description = row->description;
  m_StrValue = row->params;
  m_LowLimit = row->low;
  m_HighLimit = row->high;
}

void PanelShift::Execute() { FailNotAvailable("PanelShift", kProgressSteps); }

void PanelShift::Dispose(bool disposing) { TestItem::Dispose(disposing); }

}  // namespace testprogram::testitem
