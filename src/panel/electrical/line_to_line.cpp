/*
 * Fills the line-to-line item's names, limits and parameters from its kind table, and passes a run
 * on to FailNotAvailable.
 */
#include "panel/electrical/line_to_line.h"

#include "panel/electrical/line_to_line_kind.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 8;

}  // namespace

LineToLine::LineToLine(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                       lv_device::LumivaneDevice* device)
    : TestItem(subType, position, displayName, device) {
  SetupDesc(subType);
}

void LineToLine::SetupDesc(std::uint32_t subType) {
  // Set before the lookup, so an unknown sub-type gets these limits too.
  m_LowLimit = 3000;
  m_HighLimit = 0;
  if (const SubTypeDescription* row = line_to_line_kind::kDescription.subType(subType)) {
    SetNames(line_to_line_kind::kDescription.name, row->name, "LineToLine\t: ");
    m_Description = row->description;
    m_StrValue = row->params;
  } else {
    // Without a row the kind name is still set, m_XML_TestName stays as it was, and the parameters
    // are emptied.
    m_XML_TestType = line_to_line_kind::kDescription.name;
    m_Type = "LineToLine\t: " + m_XML_TestName;
    m_StrValue.clear();
  }
}

void LineToLine::Execute() { FailNotAvailable("LineToLine", kProgressSteps); }

void LineToLine::Dispose(bool disposing) { TestItem::Dispose(disposing); }

}  // namespace testprogram::testitem
