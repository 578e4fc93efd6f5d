#pragma once
// The rules of a run that do not need the run itself, one function each: the
// report and identity lines, the dispatch tool's arguments, the panel check on
// one frame and the datalog's move to the bar-code file.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/controller/frame_geometry.h"
#include "engine_core/test_item.h"
#include "platform/result.h"

namespace testprogram {

inline constexpr std::string_view kDispatchToolName = "Trunvex.exe";

// Caption of the message of a batch run whose verdict the dispatch tool may not have.
inline constexpr std::string_view kDispatchWarningCaption = "Lumivane GUI - Error";

// The longest the run waits for the dispatch tool to end.
inline constexpr std::chrono::milliseconds kDispatchTimeout{120000};

// The message of a failed item that left neither a code nor a message.
inline constexpr std::string_view kNoVerdictMessage = "Item ended without a verdict";

// ">>type, name, PASS|FAIL, code, message, time stamp": code "0000" and message
// "(null)" for a passed item, else the item's code with at least four digits.
std::string FormatReportLine(const testitem::TestItem& item, std::string_view timeStamp);

// "FWID = <revision>\t XMLS_ID1 = 0x<hex>\t XMLS_ID2 = 0x<hex>".
std::string FormatIdentityLine(std::uint32_t firmwareId, std::int32_t xmlsId1, std::int32_t xmlsId2);

// The verdict a run ends with: ">> PASS <<" or ">> FAIL <<", then the reason
// of a set-up that stopped the run (when it did, even an empty one), then the
// batch end line in a batch run; CRLF between them.
std::string VerdictText(bool passed, const std::optional<std::string>& stopReason, bool batch);

// The verdict as the datalog holds it: on the simulated controller the line
// that says so comes first.
std::string LoggedVerdictText(std::string_view verdict);

// Arguments of the dispatch tool after its path: the company word, PASS or
// FAIL, and the bar code as one argument of its own when there is one.
std::vector<std::string> DispatchArguments(bool passed, std::string_view barCode);

// Rows of the window with a cell above 5000 in the window's columns.
std::size_t CountPanelRows(std::span<const std::uint16_t> frame,
                           const lv_device::FrameGeometry& window);
// A panel is there when more than 5 rows count.
bool PanelPresent(std::size_t rows);

// Whether `target` is one of the station's own files beside the datalog (the
// datalog, the Obx tool's log, the settings, the keys, the golden-limit file),
// by its name or as the same file under another name.
bool NamesAStationFile(const std::filesystem::path& datalog, const std::filesystem::path& target);

// "<barCode>.txt" beside the datalog: the file a run's datalog is moved to.
std::filesystem::path BarCodeFileOf(const std::filesystem::path& datalog, std::string_view barCode);

// Moves the datalog to BarCodeFileOf (replacing a file of that name) and then
// leaves a fresh empty datalog; the datalog stays where it is when the code
// names a station file or the move fails. The reason on failure, also when the
// move was made but no fresh datalog could be.
platform::Result<void> MoveDatalogToBarCodeFile(const std::filesystem::path& datalog,
                                                std::string_view barCode);

}  // namespace testprogram
