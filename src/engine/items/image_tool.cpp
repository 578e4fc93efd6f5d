#include "engine/items/image_tool.h"

#include <fstream>
#include <vector>

#include "engine_core/console_trace.h"
#include "engine_core/datalog_texts.h"

namespace testprogram {

namespace fs = std::filesystem;

platform::ProcessResult RunImageTool(const fs::path& tool, ImageToolCall call, const fs::path& obxFile,
                                     const fs::path& folder) {
  const fs::path log = folder / kObxLogFileName;
  std::error_code ec;
  // The tool runs in `folder`: a relative name would name another file there
  // than the one checked from the station's working folder.
  const fs::path obx = call == ImageToolCall::Update ? fs::absolute(obxFile, ec) : fs::path();
  if (ec) {
    platform::ProcessResult refused;
    refused.error = obxFile.string() + " could not be named from the station's working folder: " + ec.message();
    return refused;
  }
  fs::remove(log, ec);
  if (fs::exists(fs::symlink_status(log, ec))) {
    platform::ProcessResult refused;
    refused.error = log.string() + " could not be deleted before the image tool runs";
    return refused;
  }
  std::vector<std::string> argv{tool.string()};
  if (call == ImageToolCall::Update) {
    argv.emplace_back("-v");
    argv.emplace_back(obx.string());
  } else {
    argv.emplace_back("-r");
  }
  const std::int32_t seconds = std::max<std::int32_t>(1, g_ImageToolTimeoutS.load());
  ConsoleShow("TestProgram::RunImageTool() " + tool.string() + " " + argv[1]);
  return platform::runStationTool("image tool", argv, folder, std::chrono::seconds(seconds));
}

bool ObxLogPassed(const fs::path& logFile) {
  std::ifstream in(logFile, std::ios::binary);
  if (!in) return false;
  // Lines are counted from 1 here so that 0 means "no such line": a FAIL on the
  // first line is then later than a PASS that never came.
  std::size_t lineNumber = 0, lastPass = 0, lastFail = 0;
  std::string line;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.find(kVerdictPass) != std::string::npos) lastPass = lineNumber;
    if (line.find(kVerdictFail) != std::string::npos) lastFail = lineNumber;
  }
  if (in.bad()) return false;
  return lastFail <= lastPass;
}

bool ImageUpdatePassed(const platform::ProcessResult& run, const fs::path& folder) {
  return run.succeeded() && ObxLogPassed(folder / kObxLogFileName);
}

std::string ImageToolTrouble(const platform::ProcessResult& run) {
  if (run.succeeded()) return {};
  if (!run.error.empty()) return run.error;
  if (run.timedOut) return "the image tool did not end and was killed";
  return "exit code " + std::to_string(run.exitCode);
}

}  // namespace testprogram
