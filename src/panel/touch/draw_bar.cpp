#include "panel/touch/draw_bar.h"

#include <string>

#include "device/controller/lumivane_device.h"
#include "panel/touch/full_screen.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 8;

const char* subTypeName(std::uint32_t subType) {
  switch (subType) {
    case 0: return "Draw Test";
    case 1: return "Draw Frame/Cross Advanced Test";
    case 2: return "Draw Frame/Cross Simple Test";
    case 3: return "Four Points Test";
    case 4: return "Ten Fingers Test";
    default: return nullptr;
  }
}

}  // namespace

DrawBar::DrawBar(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                 lv_device::LumivaneDevice* device, WindowHandle windowHandle)
    : SurfaceItem(subType, position, displayName, device), m_WindowHandle(windowHandle) {
  SetupKind(subType);
}

void DrawBar::SetupKind(std::uint32_t subType) {
  m_XML_TestType = "DrawBar";
  m_LowLimit = 5;
  m_HighLimit = 5;
  m_StrValue.clear();
  if (const char* name = subTypeName(subType)) {
    m_XML_TestName = name;
    m_Description = std::string(name) + " is intended to verify that the touches on screen are well acquired.";
  }
  m_Type = "DrawBar\t\t: " + m_XML_TestName;
}

void DrawBar::Execute() { FailNotAvailable("DrawBar", kProgressSteps); }

}  // namespace testprogram::testitem
