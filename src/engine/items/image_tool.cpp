#include "engine/items/image_tool.h"

#include <sstream>
#include <vector>

#include "engine_core/console_trace.h"
#include "engine_core/datalog_texts.h"
#include "platform/trusted_file.h"

namespace testprogram {

namespace fs = std::filesystem;

namespace {

// The tool's log holds a few lines per step; this is far beyond any real one.
constexpr std::size_t kMaxObxLogBytes = 16u << 20;

}  // namespace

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
  // The tool runs what it is given as the station's user: a script handed to an
  // interpreter is a program, and obeys the rule of one. The tool is judged first,
  // as the run would judge it.
  const fs::path judgedTool = tool.is_relative() ? folder / tool : tool;
  if (call == ImageToolCall::Update && platform::refuseUntrustedProgram("image tool", judgedTool).empty()) {
    if (std::string refusal = platform::refuseUntrustedFile("Obx file", obx); !refusal.empty()) {
      ConsoleShow("TestProgram::RunImageTool() " + refusal);
      platform::ProcessResult refused;
      refused.error = std::move(refusal);
      return refused;
    }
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
  // The verdict the station goes by: read as its settings are, so that neither
  // another account's file or link nor a FIFO in its place decides or holds it.
  const platform::TrustedFileText read = platform::readTrustedFile("image tool log", logFile, kMaxObxLogBytes);
  if (!read.error.empty()) {
    if (!read.missing) ConsoleShow(read.error);
    return false;
  }
  std::istringstream in(read.text);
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
