#include "panel/touch/panel_shift.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 8;

}  // namespace

PanelShift::PanelShift(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                       lv_device::LumivaneDevice* device, WindowHandle windowHandle)
    : TestItem(subType, position, displayName, device), m_WindowHandle(windowHandle) {
  SetupKind(subType);
}

void PanelShift::SetupKind(std::uint32_t subType) {
  m_XML_TestType = "PanelShift";
  m_StrValue = "0;0";
  m_TouchesPerSpot = 150;
  m_LowLimit = 0;
  m_HighLimit = 0;
  switch (subType) {
    case 0:
      m_XML_TestName = "Measure Spots";
      m_Type = "Panel Shift\t: Measure Spots";
      m_Description =
          "Measure Spots test is intended to measure a possible shift between the display panel "
          "and the touch panel. Results will be displayed, and written to the device RAM.";
      break;
    case 1:
      m_XML_TestName = "Measure Edge Corner";
      m_Type = "Panel Shift\t: Measure Edge Corner";
      m_Description =
          "Measure Edge Corner test is intended to compute four edge corner between the display "
          "panel and the touch panel. Results will be displayed, and written to the device RAM.";
      break;
    case 2:
      m_XML_TestName = "Inverse Edge Corner";
      m_Type = "Panel Shift\t: Inverse Edge Corner";
      m_Description =
          "Inverse Edge Corner test is intended to inverse CALIBRATION_A[n], CALIBRATION_B[n] to "
          "four edge corner values.";
      break;
    default:
      m_XML_TestName = "Panel Shift";
      m_Type = "Panel Shift\t: Measure, apply, and write to flash";
      m_Description =
          "Panel Shift test is intended to measure a possible shift between the display panel and "
          "the touch panel. Results will be displayed, written to the device RAM, and in the flash.";
      break;
  }
}

void PanelShift::Execute() { FailNotAvailable("PanelShift", kProgressSteps); }

void PanelShift::Dispose(bool disposing) { TestItem::Dispose(disposing); }

}  // namespace testprogram::testitem
