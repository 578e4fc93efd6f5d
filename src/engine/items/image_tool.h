#pragma once
// The external image tool (RQX_LV): a separate program that writes an Obx image
// into the controller or resets it, and leaves its verdict in Log.txt in the
// program's folder. The station starts it from an argument list, never through
// a shell, in the program's folder and with a time-out, and judges an update by
// its exit status and its Log.txt.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine_core/settings.h"
#include "platform/process.h"

namespace testprogram {

inline constexpr std::string_view kObxLogFileName = "Log.txt";

// After the connection is let go, before the image tool opens the controller.
inline constexpr std::int64_t kBeforeToolMs = 500;
// After the tool, before the connection is taken back, while the controller restarts.
inline constexpr std::int64_t kAfterToolMs = 2500;

// How long the tool may run before it is killed ([RQX_LV] ToolTimeout, seconds).
inline std::atomic<std::int32_t> g_ImageToolTimeoutS{kImageToolTimeoutS};

enum class ImageToolCall {
  Update,  // "-v" and the absolute name of the Obx file that was checked
  Reset,   // "-r"
};

// Deletes Log.txt in `folder` (so that no verdict of an earlier run is read),
// then runs the tool there. A Log.txt that cannot be deleted starts nothing, nor
// does a tool the station may not trust (platform::runStationTool), nor an update
// whose Obx file fails the same rule (platform::refuseUntrustedFile). `obxFile` is
// the file as the caller checked it; a relative name is taken from the station's
// working folder, as the check took it, and the tool gets it whole.
platform::ProcessResult RunImageTool(const std::filesystem::path& tool, ImageToolCall call,
                                     const std::filesystem::path& obxFile, const std::filesystem::path& folder);

// Verdict lines of the tool in Log.txt: the update failed when a line holds
// ">> FAIL <<" and no later line (nor the same one) holds ">> PASS <<". A file
// with neither marker passes; one that cannot be read fails, and so does one the
// station would not take as its settings (platform::readTrustedFile: another
// account's file or link, one others may write, a FIFO), which the trace names.
bool ObxLogPassed(const std::filesystem::path& logFile);

// An update passed: the tool ended by itself with exit status 0 and its
// Log.txt in `folder` passes.
bool ImageUpdatePassed(const platform::ProcessResult& run, const std::filesystem::path& folder);

// Why a tool run did not end well ("exit code 3", "killed after 300 s", ...);
// empty when it did.
std::string ImageToolTrouble(const platform::ProcessResult& run);

}  // namespace testprogram
