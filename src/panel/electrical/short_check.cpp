#include "panel/electrical/short_check.h"

#include "device/controller/lumivane_device.h"
#include "panel/touch/full_screen.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 8;

struct SubTypeSetup {
  std::uint32_t subType;
  const char* name;
  const char* params;
  double low;
  double high;
  const char* description;
};

constexpr SubTypeSetup kSetups[] = {
    {0, "Short Check - Std", "1;0;0;90;0;0;0;10;10;10;10;1;0;0;0", 0, 0,
     "Short Check test is intended to check bad contact on the CS pins. It reads many raw data "
     "frames, and compute the standard deviation of the data per column."},
    {1, "Short Check - CD", "0;0;0;0;0;0;10;10;25;10;0;0;0;0", 0, 3000,
     "Short Check test is intended to check bad contact on the CD pins. It reads many raw data "
     "frames, and compute the averaged of the data per column."},
    {2, "Short Check - CD use Disable Pin", "1;0;0;0;0;0", 130, 65500,
     "Short Check test is intended to check bad contact on the CD pins use Disable Pin. It reads "
     "many raw data frames, and compute the averaged of the data per Enable column."},
    {3, "Short Check - CS use Disable Pin(Ratio)", "0;0;0;0;1;0;0;0", 1.5, 130,
     "Short Check test is intended to check bad contact on the CS pins use Disable Pin. It reads "
     "many raw data frames, and compute the averaged of the data per Enable column. And use ratio "
     "between original raw data and raw data use disable pin to do shortcheck."},
    {5, "Short Check - CD use Disable Pin Merge", "8;0;0;0", 0, 0,
     "Short Check test is intended to check bad contact on the CD pins use Disable Pin Merge. It "
     "reads many raw data frames, and compares rawdata by merging disable pin rawdata."},
};

}  // namespace

ShortCheck::ShortCheck(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                       lv_device::LumivaneDevice* device)
    : SurfaceItem(subType, position, displayName, device) {
  SetupKind(subType);
}

void ShortCheck::SetupKind(std::uint32_t subType) {
  for (const SubTypeSetup& s : kSetups) {
    if (s.subType != subType) continue;
    SetNames("ShortCheck", s.name, "ShortCheck\t: ");
    m_StrValue = s.params;
    m_LowLimit = s.low;
    m_HighLimit = s.high;
    m_Description = s.description;
    return;
  }
  // Other sub-types keep the base names under this kind.
  m_XML_TestType = "ShortCheck";
  m_Type = "ShortCheck\t: " + m_XML_TestName;
  m_StrValue = "1;0;0;90;0";
}

void ShortCheck::Execute() { FailNotAvailable("ShortCheck", kProgressSteps); }

}  // namespace testprogram::testitem
