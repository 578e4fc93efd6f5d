#include "panel/electrical/line_to_line.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 8;

}  // namespace

LineToLine::LineToLine(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                       lv_device::LumivaneDevice* device)
    : TestItem(subType, position, displayName, device) {
  SetupKind(subType);
}

void LineToLine::SetupKind(std::uint32_t subType) {
  m_LowLimit = 3000;
  m_HighLimit = 0;
  if (subType == 0) {
    SetNames("LineToLine", "LineToLine - CD average diff", "LineToLine\t: ");
    m_Description = "LineToLine - CD average diff.";
    m_StrValue = "1;0;0;0";
  } else {
    m_XML_TestType = "LineToLine";
    m_Type = "LineToLine\t: " + m_XML_TestName;
    m_StrValue.clear();
  }
}

void LineToLine::Execute() { FailNotAvailable("LineToLine", kProgressSteps); }

void LineToLine::Dispose(bool disposing) { TestItem::Dispose(disposing); }

}  // namespace testprogram::testitem
