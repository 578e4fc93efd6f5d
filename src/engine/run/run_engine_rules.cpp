// The rules of a run that do not need the run itself: report and identity
// lines, the bar code as a file name and argument, the panel check on one
// frame and the datalog move.

#include <cstdio>
#include <system_error>

#include "engine/run/run_engine.h"

namespace testprogram {

std::string FormatReportLine(const testitem::TestItem& item, std::string_view timeStamp) {
  const bool passed = item.getState() == testitem::t_TState::Pass;
  std::string code = "0000";
  std::string message = "(null)";
  if (!passed) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(item.get_Errorcode()));
    code = digits;
    message = item.get_ErrorMsg();
  }
  return ">>" + item.get_XML_TestType() + ", " + item.get_XML_TestName() + ", " +
         (passed ? "PASS" : "FAIL") + ", " + code + ", " + message + ", " + std::string(timeStamp);
}

std::string FormatIdentityLine(std::uint32_t firmwareId, std::int32_t xmlsId1, std::int32_t xmlsId2) {
  char line[96];
  std::snprintf(line, sizeof line, "FWID = %u\t XMLS_ID1 = 0x%04X\t XMLS_ID2 = 0x%04X",
                static_cast<unsigned>(firmwareId & 0xFFF), static_cast<unsigned>(xmlsId1),
                static_cast<unsigned>(xmlsId2));
  return line;
}

bool IsSafeBarCode(std::string_view barCode, std::string& why) {
  if (barCode.empty()) {
    why = "the bar code is empty";
    return false;
  }
  if (barCode.front() == '.') {
    why = "the bar code begins with a dot";
    return false;
  }
  for (const char c : barCode) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '.' || c == '_' || c == '-';
    if (!allowed) {
      why = "the bar code holds characters other than letters, digits, '.', '_' and '-'";
      return false;
    }
  }
  return true;
}

std::vector<std::string> DispatchArguments(bool passed, std::string_view barCode) {
  std::vector<std::string> args{"Kelmoray", passed ? "PASS" : "FAIL"};
  if (!barCode.empty()) args.emplace_back(barCode);
  return args;
}

std::size_t CountPanelRows(std::span<const std::uint16_t> frame, const SensingWindow& window) {
  std::size_t rows = 0;
  for (std::size_t r = window.firstRow; r <= window.lastRow; ++r) {
    for (std::size_t c = window.firstColumn; c <= window.lastColumn; ++c) {
      const std::size_t at = r * window.frameWidth + c;
      if (at < frame.size() && frame[at] > 5000) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

bool PanelPresent(std::size_t rows) { return rows > 5; }

bool MoveDatalogToBarCodeFile(const std::filesystem::path& datalog, std::string_view barCode,
                              std::string& why) {
  if (!IsSafeBarCode(barCode, why)) return false;
  const std::filesystem::path target = datalog.parent_path() / (std::string(barCode) + ".txt");
  std::error_code error;
  // A rename replaces an older file of that name in one step, so that a failure
  // leaves both files as they were.
  std::filesystem::rename(datalog, target, error);
  if (error) {
    why = "cannot move the datalog to " + target.string() + ": " + error.message();
    return false;
  }
  std::FILE* fresh = std::fopen(datalog.c_str(), "wb");
  if (fresh == nullptr || std::fclose(fresh) != 0) {
    why = "the datalog was moved to " + target.string() + " but a new empty one could not be made";
    return false;
  }
  return true;
}

}  // namespace testprogram
