#pragma once
// The datalog's file name and the fixed lines every run writes into it: the
// batch framing, the station's version line and the two verdicts.

#include <string_view>

namespace testprogram {

inline constexpr std::string_view kDatalogFileName = "stavlo_testlog.txt";
inline constexpr std::string_view kBatchStartLine = "##Batch File Start##";
inline constexpr std::string_view kBatchEndLine = "##Batch File End##";
inline constexpr std::string_view kVersionLine = "RQX441X-Stavlo V1.0.8.3";
inline constexpr std::string_view kVerdictPass = ">> PASS <<";
inline constexpr std::string_view kVerdictFail = ">> FAIL <<";
// The datalog line above the verdict of a run on the simulated controller.
inline constexpr std::string_view kSimulatedLogLine =
    "The controller was simulated (LUMIVANE_HID): no real panel was tested.";

}  // namespace testprogram
