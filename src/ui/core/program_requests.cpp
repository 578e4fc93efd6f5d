#include "ui/core/program_requests.h"

#include "device/controller/lumivane_device.h"
#include "platform/clock.h"

namespace LumivaneGUI {

void answerMonitorReset(lv_device::LumivaneDevice& device, const std::function<bool()>& connect) {
  if (device.RebootDevice() != lv_device::reboot::kDeviceBack) connect();
}

void answerConnectDisconnect(lv_device::LumivaneDevice& device, const std::function<bool()>& connect,
                             const std::function<void()>& disconnect) {
  device.set_RebootDevice(lv_device::reboot::kIdle);
  if (!device.DSP_Stopped.load()) {
    device.set_IsISPMode(false);
    disconnect();
    return;
  }
  constexpr int kTries = 31;
  constexpr std::int64_t kBetweenTriesMs = 1000;
  for (int i = 0; i < kTries; ++i) {
    if (connect()) {
      device.set_RebootDevice(lv_device::reboot::kDeviceBack);
      return;
    }
    if (i + 1 < kTries) platform::clock().sleepMs(kBetweenTriesMs);
  }
}

}  // namespace LumivaneGUI
