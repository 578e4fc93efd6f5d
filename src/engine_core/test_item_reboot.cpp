// The one reboot wait of the items that reset the controller.

#include <algorithm>

#include "device/controller/lumivane_device.h"
#include "engine_core/reboot_wait.h"
#include "engine_core/test_item.h"
#include "engine_core/test_item_services.h"

namespace testprogram::testitem {

namespace reboot = lv_device::reboot;

namespace {
// Before the first poll for the controller's return.
constexpr std::int64_t kBeforeFirstPollMs = 1000;
// After it is back, so that it has settled before the next step talks to it.
constexpr std::int64_t kBackSettleMs = 2000;
}  // namespace

RebootWait RebootWait::firmwareItem() {
  RebootWait how;
  // A reboot counts only once the controller has left: one that never left
  // still runs the old firmware.
  how.leave = LeaveWait{};
  how.batchBound = true;
  return how;
}

RebootWait RebootWait::parameterFileItem() {
  RebootWait how;
  // With option 1 the item trusts the reboot to load what the flash kept: a
  // controller that never left loaded nothing.
  how.leave = LeaveWait{};
  how.pumpEachPoll = true;
  return how;
}

RebootWait RebootWait::resetItem() {
  RebootWait how;
  how.leave = LeaveWait{};
  how.progressAfterRequest = false;
  how.polls = 61;
  how.pollMs = 500;
  how.monitorReset = false;
  return how;
}

std::int32_t RebootPollBound(const RebootWait& how) {
  if (!how.batchBound || !g_RunIsBatch.load()) return how.polls;
  if (p_RunBatch_Recovery.load()) return 1;
  return std::max(1, g_BatchRebootPolls.load());
}

RebootResult TestItem::WaitForReboot(const RebootWait& how) {
  RebootResult result;
  if (m_LumivaneDevice == nullptr) return result;
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  // Only the unit that leaves now counts as back, with the identity it must have.
  lv_device::ControllerUnit mustComeBackAs = lv_device::currentUnit(device);
  if (how.writtenHardwareId != 0) mustComeBackAs.hardwareId = how.writtenHardwareId;
  if (how.writtenSerialNo != 0) mustComeBackAs.serialNo = how.writtenSerialNo;
  const lv_device::AwaitedUnit awaited(device, mustComeBackAs);

  SetRichText("Please wait while watchdog counter expires ...", true);
  // State 1 before the request: only a removal that comes after it is the
  // controller's leaving, not one held back from earlier in the run.
  device.set_RebootDevice(reboot::kRequested);
  if (MOD_SoftReset() != 0) {
    device.set_RebootDevice(reboot::kIdle);
    AddConsoleLine("Warning: the reset could not be sent to the controller !!");
    result.outcome = RebootOutcome::NotSent;
    return result;
  }
  device.set_DebugInterfaceOpen(false);
  if (how.progressAfterRequest) SetProgress(1, 100);

  if (how.leave) {
    for (std::int32_t i = 0; i < how.leave->checks && device.RebootDevice() != reboot::kDeviceGone; ++i) {
      services::sleepMs(how.leave->pauseMs);
      // A wait that pumps its polls pumps here too: run on the window's
      // thread, that is how the removal reaches the window.
      if (how.pumpEachPoll) services::pump();
    }
    const bool left = device.RebootDevice() == reboot::kDeviceGone;
    SetProgress(1, 100);
    if (!left) {
      result.outcome = RebootOutcome::NeverLeft;
      return result;
    }
  }

  device.set_RebootDevice(reboot::kWaiting);
  SetRichText("Please wait while device reset ...", true);
  services::sleepMs(kBeforeFirstPollMs);
  const std::int32_t bound = RebootPollBound(how);
  while (result.polls < bound) {
    const std::int32_t state = device.RebootDevice();
    if (state == reboot::kDeviceBack) break;
    // Another unit on the port it left: the controller cannot come back there.
    if (awaited.otherUnitOnItsPort()) break;
    // A failed reconnect is tried again at the next poll (unless the window
    // has taken the state over since).
    if (state == reboot::kReconnectFailed)
      device.exchangeRebootDevice(reboot::kReconnectFailed, reboot::kWaiting);
    services::sleepMs(how.pollMs);
    ++result.polls;
    if (how.pumpEachPoll) services::pump();
    if (how.monitorReset) EventMonitorReset.raise(*this);
  }
  if (device.RebootDevice() == reboot::kDeviceBack) {
    result.outcome = RebootOutcome::Back;
    services::sleepMs(kBackSettleMs);
  } else if (const std::string other = awaited.otherUnitText(); !other.empty()) {
    result.outcome = RebootOutcome::OtherController;
    AddConsoleLine(other);
  }
  SetProgress(1, 100);
  return result;
}

}  // namespace testprogram::testitem
