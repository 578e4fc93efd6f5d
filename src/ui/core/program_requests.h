#pragma once
// What the main window does with the run's requests to it, without the widgets:
// the monitor-reset request of a reboot wait and the connect/disconnect requests
// around an external tool run. The window calls these on its UI thread.

#include <functional>

namespace lv_device {
class LumivaneDevice;
}

namespace LumivaneGUI {

// A reboot wait polls: try the connection again unless the controller is back.
void answerMonitorReset(lv_device::LumivaneDevice& device, const std::function<bool()>& connect);

// The first request of a tool run releases the connected controller; the
// second takes a released one back, up to 31 tries one second apart, and sets
// the reboot state to 22 when one succeeds. The reboot state is 0 before.
void answerConnectDisconnect(lv_device::LumivaneDevice& device, const std::function<bool()>& connect,
                             const std::function<void()>& disconnect);

}  // namespace LumivaneGUI
