/*
 * Prepares a drawing item with fixed limits and the texts of its sub-type, and keeps the window
 * handle it was given. Execute passes straight to FailNotAvailable.
 */
#include "panel/touch/draw_bar.h"

#include <string>

#include "device/controller/lumivane_device.h"
#include "panel/touch/draw_bar_kind.h"
#include "panel/touch/full_screen.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 8;

}  // namespace

DrawBar::DrawBar(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                 lv_device::LumivaneDevice* device, WindowHandle windowHandle)
    : SurfaceItem(subType, position, displayName, device), m_WindowHandle(windowHandle) {
  SetupDesc(subType);
}

void DrawBar::SetupDesc(std::uint32_t subType) {
  m_XML_TestType = draw_bar_kind::kDescription.name;
  m_LowLimit = 5;
  m_HighLimit = 5;
  // The parameter string stays empty for every sub-type, because only the name and description are
  // taken from the row below.
  m_StrValue.clear();
  if (const SubTypeDescription* row = draw_bar_kind::kDescription.subType(subType)) {
    m_XML_TestName = row->name;
    m_Description = row->description;
  }
  // Must follow the lookup, or the label would miss the row's name.
  m_Type = "DrawBar\t\t: " + m_XML_TestName;
}

void DrawBar::Execute() { FailNotAvailable("DrawBar", kProgressSteps); }

}  // namespace testprogram::testitem
