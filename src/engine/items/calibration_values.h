#pragma once
// The panel's calibration as the parameter-file item keeps it: six 16-bit values
// in the order A00, A01, A10, A11, B0, B1, the lines that report them, and
// the calibration copy, a parameter file of just those six entries that the item
// writes before it erases anything.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/parameter_files/parameter_file_image.h"

namespace testprogram::testitem {

inline constexpr std::array<const char*, 6> kCalibrationNames{
    "CALIBRATION_A00", "CALIBRATION_A01", "CALIBRATION_A10",
    "CALIBRATION_A11", "CALIBRATION_B0",  "CALIBRATION_B1"};

// The values as the controller's entries hold them (0 to 0xFFFF), so that they go
// back into those entries unchanged; B0 and B1 are signed only when they are shown.
using CalibrationValues = std::array<std::uint16_t, 6>;

// "CALIBRATION_A00(H)=<after> (<before>)" in four upper-case hexadecimal digits
// for A00 to A11, "CALIBRATION_B0=<after> (<before>)" in signed decimal for B0 and B1.
std::vector<std::string> CalibrationLines(const CalibrationValues& after,
                                          const CalibrationValues& before);

// The copy's image: the six entries with their values, the firmware text as the
// header's firmware name and the controller's serial number in its free text.
XXMLSTRUCT CalibrationCopyImage(const CalibrationValues& values, std::uint32_t firmwareId,
                                std::uint32_t serialNo);

}  // namespace testprogram::testitem
