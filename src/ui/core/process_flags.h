#pragma once
// Values shared by the main window, the run engine and the items for the life of
// the process. The UI thread writes them; the run thread reads them, so each one
// is atomic.

#include <atomic>
#include <cstdint>

#include "engine_core/reboot_wait.h"

namespace LumivaneGUI {

inline std::atomic<bool> p_RunBatchFile{false};
inline std::atomic<bool> p_RunBatch_NoStop{false};
inline std::atomic<bool> p_RunBatch_Debug{false};
inline std::atomic<bool> p_RunBatch_Msg{false};
inline std::atomic<bool> p_RunBatch_VidPid{false};
inline std::atomic<std::uint32_t> p_RunBatch_Vid{0};
inline std::atomic<std::uint32_t> p_RunBatch_Pid{0};
// Read by the firmware item's reboot wait, which lives below the windows.
inline std::atomic<bool>& p_RunBatch_Recovery = testprogram::testitem::p_RunBatch_Recovery;
// A run or a golden-sample capture is in progress.
inline std::atomic<bool> g_ProcessGoing{false};
// The program editor has closed: the working program must be read again.
inline std::atomic<bool> g_UpdateConfig{false};
// START's enabled state, saved when the editor opens.
inline std::atomic<bool> g_BackupStartBtn{false};
// The reboot state found when tracking began, and the outcome of the tracked message.
inline std::atomic<std::int32_t> g_Input_RebootDevice{0};
inline std::atomic<std::int32_t> g_Output_RebootDevice{0};

}  // namespace LumivaneGUI
