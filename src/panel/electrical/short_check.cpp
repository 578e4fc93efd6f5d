/*
 * Builds a short-check item from its sub-type number and answers a run request. The constructor
 * hands its arguments to the base class and then lets SetupDesc copy the names, parameters, limits
 * and description from the kind's table. Execute passes straight to FailNotAvailable.
 */
#include "panel/electrical/short_check.h"

#include "device/controller/lumivane_device.h"
#include "panel/electrical/short_check_kind.h"
#include "panel/touch/full_screen.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 8;

}  // namespace

ShortCheck::ShortCheck(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                       lv_device::LumivaneDevice* device)
    : SurfaceItem(subType, position, displayName, device) {
  SetupDesc(subType);
}

void ShortCheck::SetupDesc(std::uint32_t subType) {
  if (const SubTypeDescription* s = short_check_kind::kDescription.subType(subType)) {
    SetNames(short_check_kind::kDescription.name, s->name, "ShortCheck\t: ");
    m_StrValue = s->params;
    m_LowLimit = s->low;
    m_HighLimit = s->high;
    m_Description = s->description;
    return;
  }
  // Other sub-types keep the base names under this kind.
  m_XML_TestType = short_check_kind::kDescription.name;
  // Sub-type 4, for example, has no table row and ends here, with the limits and description left
  // as the base set them.
  m_Type = "ShortCheck\t: " + m_XML_TestName;
  m_StrValue = "1;0;0;90;0";
}

void ShortCheck::Execute() { FailNotAvailable("ShortCheck", kProgressSteps); }

}  // namespace testprogram::testitem
