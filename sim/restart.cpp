#include "sim/restart.h"

#include <chrono>
#include <vector>

#include "device/controller/controller_protocol.h"
#include "sim/flash_module.h"
#include "sim/lumivane_state.h"
#include "sim/parameter_store.h"

namespace sim {

namespace p = lv_device::protocol;

namespace {

struct Parts {
  std::shared_ptr<Controller> core;
  std::shared_ptr<LumivaneState> state;
  std::shared_ptr<FlashSide> flash;
  explicit operator bool() const { return core && state && flash; }
};

Parts lock(const std::weak_ptr<Controller>& c, const std::weak_ptr<LumivaneState>& s,
           const std::weak_ptr<FlashSide>& f) {
  return {c.lock(), s.lock(), f.lock()};
}

// What the firmware held in memory is gone; the working parameters come from
// the parameter flash again.
void forgetMemory(const Parts& parts) {
  {
    std::lock_guard lock(parts.flash->mutex);
    parts.flash->unlocked = false;
    parts.flash->registers.reset();
  }
  std::shared_ptr<ParameterStore> store;
  {
    std::lock_guard lock(parts.state->mutex);
    LumivaneState& s = *parts.state;
    s.touchProcessing = false;
    s.debugStream = false;
    s.flashMode = false;
    s.parameterMode = false;
    s.imageSource = 0;
    s.bulkPending.clear();
    s.calibrationEnd = platform::TimePoint{0};
    store = s.parameterStore;
  }
  if (store) {
    std::lock_guard lock(store->mutex);
    store->reloadAfterRestart();
  }
}

void comeBack(const Parts& parts) {
  Controller::UsbIds ids;
  std::optional<std::uint16_t> platform;
  {
    std::lock_guard lock(parts.flash->mutex);
    FlashSide& f = *parts.flash;
    f.recoveryMode = f.restart.bootLoader || !firmwareBlockValid(f.nor);
    // The boot loader gives no firmware identifier: the station knows it by its USB ids.
    ids = f.recoveryMode ? Controller::UsbIds{p::kRecoveryVid, p::kRecoveryPid} : f.firmwareIds;
    std::uint32_t firmwareId = f.recoveryMode ? 0 : f.firmwareId;
    if (f.restart.usbIds) ids = *f.restart.usbIds;
    if (f.restart.firmwareId) firmwareId = *f.restart.firmwareId;
    platform = f.restart.platform;
    std::lock_guard stateLock(parts.state->mutex);
    Identity& identity = parts.state->identity;
    identity.firmwareId = firmwareId;
    if (f.restart.hardwareId || f.restart.serialNo) {
      identity.hardwareId = f.restart.hardwareId.value_or(identity.hardwareId);
      identity.serialNo = f.restart.serialNo.value_or(identity.serialNo);
      if (const auto store = parts.state->parameterStore) {
        std::lock_guard storeLock(store->mutex);
        store->putIdentity(identity.hardwareId, identity.serialNo);
      }
    }
  }
  if (platform) {
    parts.core->setIndexedString(p::kStringPlatform,
                                 std::vector<std::uint8_t>{static_cast<std::uint8_t>(*platform),
                                                           static_cast<std::uint8_t>(*platform >> 8)});
  }
  parts.core->plug(ids);
}

}  // namespace

void restartController(std::weak_ptr<Controller> core, std::weak_ptr<LumivaneState> state,
                       std::weak_ptr<FlashSide> flash) {
  auto& clock = platform::clock();
  // Only the clock's lock is taken here, so that the command and register
  // handlers may call this with theirs held; the rest runs on the clock.
  clock.callAt(clock.now(), [core, state, flash] {
    const Parts parts = lock(core, state, flash);
    if (!parts) return;
    RestartKnobs knobs;
    {
      std::lock_guard lockFlash(parts.flash->mutex);
      knobs = parts.flash->restart;
      if (knobs.neverLeave) return;
      ++parts.flash->resets;
    }
    auto& c = platform::clock();
    const auto now = c.now();
    auto pulled = std::make_shared<bool>(false);
    c.callAt(now + knobs.leave, [core, state, flash, pulled] {
      const Parts gone = lock(core, state, flash);
      if (!gone) return;
      // A cable pulled while the controller restarts: it never comes back.
      *pulled = gone.core->reachStep(Step::Restart);
      if (!*pulled) gone.core->unplug();
      forgetMemory(gone);
    });
    if (knobs.neverReturn) return;
    c.callAt(now + knobs.back, [core, state, flash, pulled] {
      const Parts back = lock(core, state, flash);
      // Plugged again by a test meanwhile: it is back already.
      if (!back || *pulled || back.core->present()) return;
      comeBack(back);
    });
  });
}

}  // namespace sim
