#pragma once
// How an item that resets the controller waits for it to come back: the firmware,
// parameter-file and reset items all use TestItem::WaitForReboot with their own
// counts and intervals. The item soft-resets the controller and sets the reboot
// state to 1 (requested) and then 2 (waiting); the main window's device-change
// handling turns it into 12 (gone), 22 (back) or 23 (reconnect failed). Every
// wait has a bound; a controller that does not come back is reported as such.

#include <atomic>
#include <cstdint>
#include <optional>

#include "device/controller/controller_unit.h"

namespace testprogram::testitem {

// The interactive bound of the waits that poll every 2 s.
inline constexpr std::int32_t kRebootPolls = 31;

// What the waits know of the run. The run engine sets the batch flag at the start
// of each run; start-up sets the recovery flag; the settings set the batch bound.
inline std::atomic<bool> g_RunIsBatch{false};
// A batch start found the controller in recovery mode.
inline std::atomic<bool> p_RunBatch_Recovery{false};
// The longest wait of a batch run, in polls ([Test] BatchRebootPolls of config.ini).
inline std::atomic<std::int32_t> g_BatchRebootPolls{kRebootPolls};

// Before the return wait: up to `checks` looks for state 12, `pauseMs` apart,
// then one look more.
struct LeaveWait {
  std::int32_t checks = 21;
  std::int64_t pauseMs = 500;
};

struct RebootWait {
  std::optional<LeaveWait> leave;
  // A progress step right after the reboot request (else after the leave wait).
  bool progressAfterRequest = true;
  std::int32_t polls = kRebootPolls;
  std::int64_t pollMs = 2000;
  // Once per poll: EventMonitorReset (the window tries to reconnect) and a
  // message pump.
  bool monitorReset = true;
  bool pumpEachPoll = false;
  // Batch runs poll up to the configured bound instead, and a batch run that
  // started in recovery mode polls once.
  bool batchBound = false;
  // The identity the controller must come back with when an item has just
  // written one (hardware id and serial; 0: as it left).
  std::uint32_t writtenHardwareId = 0;
  std::uint32_t writtenSerialNo = 0;

  // The waits as the items specify them.
  static RebootWait firmwareItem();
  static RebootWait parameterFileItem();
  static RebootWait resetItem();
};

enum class RebootOutcome {
  Back,       // reboot state 22: reconnected
  NeverLeft,  // the leave wait did not see state 12
  NotBack,    // the polls ran out without state 22
  // Another controller than the one that left took its port, or the polls ran
  // out while one was on the bus in its place (the console names both).
  OtherController,
  // The reset could not be sent: the controller was never asked to reboot.
  NotSent,
};

struct RebootResult {
  RebootOutcome outcome = RebootOutcome::NotBack;
  std::int32_t polls = 0;  // polls made before the controller was back or the bound ran out
};

// The number of polls a wait makes in the current run.
std::int32_t RebootPollBound(const RebootWait& how);

}  // namespace testprogram::testitem
