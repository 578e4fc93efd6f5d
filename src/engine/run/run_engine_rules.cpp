// The rules of a run that do not need the run itself: report and identity
// lines, the dispatch tool's arguments, the panel check on one frame and the
// datalog move.

#include "engine/run/run_engine_rules.h"

#include <cstdio>
#include <system_error>

#include "engine_core/datalog_texts.h"
#include "engine_core/settings.h"
#include "engine/items/bar_code_rule.h"
#include "engine/items/image_tool.h"
#include "engine/program/golden_file.h"
#include "engine/program/test_program.h"
#include "platform/file_replace.h"
#include "platform/keys.h"

namespace testprogram {

std::string FormatReportLine(const testitem::TestItem& item, std::string_view timeStamp) {
  const bool passed = item.getState() == testitem::t_TState::Pass;
  std::string code = "0000";
  std::string message = "(null)";
  if (!passed) {
    // A FAIL line never shows the passing code: an item that ended without a
    // verdict or a code of its own (a plain item, say) gets the station's own.
    const bool hasCode = item.get_Errorcode() != 0;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04u",
                  static_cast<unsigned>(hasCode ? item.get_Errorcode() : testitem::kErrorStopped));
    code = digits;
    message = item.get_ErrorMsg();
    if (!hasCode && message.empty()) message = kNoVerdictMessage;
  }
  return ">>" + item.get_XML_TestType() + ", " + item.get_XML_TestName() + ", " +
         (passed ? "PASS" : "FAIL") + ", " + code + ", " + message + ", " + std::string(timeStamp);
}

std::string VerdictText(bool passed, const std::optional<std::string>& stopReason, bool batch) {
  std::string text(passed ? kVerdictPass : kVerdictFail);
  if (stopReason) text += std::string(testitem::kLineBreak) + *stopReason;
  if (batch) text += std::string(testitem::kLineBreak) + std::string(kBatchEndLine);
  return text;
}

std::string LoggedVerdictText(std::string_view verdict) {
  if (!TestProgram::m_SimulatedController.load()) return std::string(verdict);
  return std::string(kSimulatedLogLine) + std::string(testitem::kLineBreak) + std::string(verdict);
}

std::string FormatIdentityLine(std::uint32_t firmwareId, std::int32_t xmlsId1, std::int32_t xmlsId2) {
  char line[96];
  std::snprintf(line, sizeof line, "FWID = %u\t XMLS_ID1 = 0x%04X\t XMLS_ID2 = 0x%04X",
                static_cast<unsigned>(firmwareId & 0xFFF), static_cast<unsigned>(xmlsId1),
                static_cast<unsigned>(xmlsId2));
  return line;
}

std::vector<std::string> DispatchArguments(bool passed, std::string_view barCode) {
  std::vector<std::string> args{"Kelmoray", passed ? "PASS" : "FAIL"};
  if (!barCode.empty()) args.emplace_back(barCode);
  return args;
}

std::size_t CountPanelRows(std::span<const std::uint16_t> frame,
                           const lv_device::FrameGeometry& window) {
  std::size_t rows = 0;
  for (std::size_t cd = window.firstCD; cd <= window.lastCD; ++cd) {
    for (std::size_t cs = window.firstCS; cs <= window.lastCS; ++cs) {
      const std::size_t at = window.index(cs, cd);
      if (at < frame.size() && frame[at] > 5000) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

bool PanelPresent(std::size_t rows) { return rows > 5; }

bool NamesAStationFile(const std::filesystem::path& datalog, const std::filesystem::path& target) {
  const std::filesystem::path folder = datalog.parent_path();
  std::vector<std::filesystem::path> own{datalog};
  for (const std::string_view name : {kDatalogFileName, kObxLogFileName, kSettingsFileName,
                                      platform::Keys::kFileName, kGoldenFileName})
    own.push_back(folder / name);
  for (const auto& file : own) {
    std::error_code error;
    // By name, and by what the name leads to: a link of another name is the file too.
    if (target.filename() == file.filename() || std::filesystem::equivalent(target, file, error))
      return true;
  }
  return false;
}

std::filesystem::path BarCodeFileOf(const std::filesystem::path& datalog, std::string_view barCode) {
  return datalog.parent_path() / (std::string(barCode) + ".txt");
}

platform::Result<void> MoveDatalogToBarCodeFile(const std::filesystem::path& datalog,
                                                std::string_view barCode) {
  using Moved = platform::Result<void>;
  if (const Moved safe = IsSafeBarCode(barCode); !safe) return safe;
  const std::filesystem::path target = BarCodeFileOf(datalog, barCode);
  if (NamesAStationFile(datalog, target)) {
    return Moved::failure("the bar code names the station's own file " + target.filename().string());
  }
  std::error_code error;
  // A rename replaces an older file of that name in one step, so that a failure
  // leaves both files as they were.
  std::filesystem::rename(datalog, target, error);
  if (error) {
    return Moved::failure("cannot move the datalog to " + target.string() + ": " + error.message());
  }
  // A rename onto the same file (a link made since the check) does nothing and
  // succeeds: the datalog is still there and must not be emptied.
  if (std::filesystem::exists(std::filesystem::symlink_status(datalog, error))) {
    return Moved::failure("the datalog was not moved to " + target.string() + ": it is the same file");
  }
  if (const Moved fresh = platform::createEmptyFile(datalog); !fresh) {
    return Moved::failure("the datalog was moved to " + target.string() +
                          " but a new empty one could not be made: " + fresh.error());
  }
  return Moved::success();
}

}  // namespace testprogram
