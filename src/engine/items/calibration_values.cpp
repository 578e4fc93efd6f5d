#include "engine/items/calibration_values.h"

#include "engine_core/text_functions.h"
#include "engine/items/device_info.h"
#include "engine/parameter_files/value_text.h"
#include "platform/compiler_quirks.h"

namespace testprogram::testitem {
namespace {

constexpr std::size_t kHexLines = 4;  // A00, A01, A10, A11

}  // namespace

std::vector<std::string> CalibrationLines(const CalibrationValues& after,
                                          const CalibrationValues& before) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < kCalibrationNames.size(); ++i) {
    const bool hex = i < kHexLines;
    const auto text = [hex](std::uint16_t value) {
      return hex ? UpperHex(value, 4) : std::to_string(static_cast<std::int16_t>(value));
    };
    const std::string a = text(after[i]);
    const std::string b = text(before[i]);
    lines.push_back(std::string(kCalibrationNames[i]) + (hex ? "(H)=" : "=") + a + " (" + b + ")");
  }
  return lines;
}

XXMLSTRUCT CalibrationCopyImage(const CalibrationValues& values, std::uint32_t firmwareId,
                                std::uint32_t serialNo) {
  XXMLSTRUCT image;
  image.header.FirmwareName = FirmwareText(firmwareId);
  image.header.MoreInfo = "Calibration of controller ";
  image.header.MoreInfo += std::to_string(serialNo);
  image.header.MoreInfo += " before programming";
  // GCC 12 at -O3 takes the one-character assignments below for overlapping copies.
  LV_GCC12_FALSE_POSITIVE_BEGIN("-Wrestrict")
  for (std::size_t i = 0; i < kCalibrationNames.size(); ++i) {
    XXMLPARAMS entry;
    entry.Group = "Controller";
    entry.SubGroup = "General";
    entry.Name = kCalibrationNames[i];
    entry.Description = kCalibrationNames[i];
    entry.UIType = "1";
    entry.Chip = "0";
    entry.Address = "0x0000";
    entry.Data = formatValueText(1, 2, values[i]).value_or("0x0000");
    entry.NbBytes = "2";
    entry.LowLimit = "0x0000";
    entry.HighLimit = "0xffff";
    entry.Protect = "false";
    image.params.push_back(std::move(entry));
  }
  LV_GCC12_FALSE_POSITIVE_END
  image.parameterCount = static_cast<std::int32_t>(image.params.size());
  return image;
}

}  // namespace testprogram::testitem
