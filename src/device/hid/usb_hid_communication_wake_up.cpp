// Waking a sleeping controller: a readable manufacturer string means awake;
// otherwise the 0xF3 probe is sent and read back.

#include <algorithm>

#include "device/hid/hid_protocol.h"
#include "device/hid/usb_hid_communication.h"

namespace UsbHid {

namespace proto = protocol;

namespace {
constexpr int kStringRetries = 2;
constexpr int kProbeRounds = 2;
constexpr int kProbeSettleMs = 10;
constexpr int kProbeRetryPauseMs = 100;
}  // namespace

void usbHidCommunication::pump() {
  if (messagePump) messagePump();
}

bool usbHidCommunication::WakeUp_Device() {
  if (!readHandle()) return false;
  if (!manufacturerText().empty()) return true;

  EventStartWakingUp.raise(*this);
  for (int i = 0; i < kStringRetries; ++i) {
    if (!manufacturerText().empty()) {
      EventStopWakingUp.raise(*this);
      return true;
    }
  }
  auto& clock = platform::clock();
  bool answered = false;
  for (int round = 0; round < kProbeRounds && !answered; ++round) {
    std::vector<std::uint8_t> probe(std::max<std::size_t>(getFeatureByteLength(), 2), 0);
    probe[0] = proto::kWakeProbeReportId;
    probe[1] = proto::kWakeProbeCommand;
    hid_set_feature(probe);  // its answer tells nothing; the read back does
    clock.sleepMs(kProbeSettleMs);
    pump();
    hid_get_feature(proto::kWakeProbeReportId, answered);
    if (!answered) {
      clock.sleepMs(kProbeRetryPauseMs);
      clock.sleepMs(kProbeRetryPauseMs);
      pump();
    }
  }
  EventStopWakingUp.raise(*this);
  return answered;
}

}  // namespace UsbHid
