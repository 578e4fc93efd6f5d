#include "engine/run/run_obx_tool.h"

#include <fstream>
#include <string>

#include "engine/core/console_trace.h"

namespace testprogram {

std::int32_t RunObxTool(const ObxToolRequest& request) {
  ConsoleShow(request.call == ObxToolCall::ForceIsp
                  ? "TestProgram::RunObxTool() forced ISP is not available on this station"
                  : "TestProgram::RunObxTool() the Obx update is not available on this station");
  return -1;
}

bool ObxLogPassed(const std::filesystem::path& logFile) {
  std::ifstream in(logFile, std::ios::binary);
  if (!in) return false;
  // Lines are counted from 1 here so that 0 means "no such line": a FAIL on the
  // first line is then later than a PASS that never came.
  std::size_t lineNumber = 0, lastPass = 0, lastFail = 0;
  std::string line;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.find(">> PASS <<") != std::string::npos) lastPass = lineNumber;
    if (line.find(">> FAIL <<") != std::string::npos) lastFail = lineNumber;
  }
  if (in.bad()) return false;
  return lastFail <= lastPass;
}

}  // namespace testprogram
