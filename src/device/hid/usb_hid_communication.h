#pragma once
// One opened HID interface of the controller: its handles, report buffers,
// capabilities and input worker thread.
//
// The fields are public because the controller object and the items read them
// directly; fields that several threads touch are atomic.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace UsbHid {

class usbHidCommunication {
 public:
  usbHidCommunication(std::int32_t iInterface, std::int32_t interfaceCount,
                      std::int32_t outputLength, std::int32_t inputLength,
                      std::int32_t pauseMs);
  ~usbHidCommunication();
  usbHidCommunication(const usbHidCommunication&) = delete;
  usbHidCommunication& operator=(const usbHidCommunication&) = delete;

  std::int32_t iInterface;
  std::int32_t interfaceCount;
  std::atomic<bool> deviceAttached{false};
  std::atomic<bool> deviceAttachedButBroken{false};
  std::string devicePath;
  std::int32_t outBufLen;
  std::int32_t inBufLen;
  std::vector<std::uint8_t> outputBuffer;
  std::vector<std::uint8_t> inputBuffer;
  std::uint16_t m_FeatureByteLength = 0;
  std::uint16_t m_VID = 0;
  std::uint16_t m_PID = 0;
  std::string m_Real_PID;
  std::atomic<std::uint32_t> threadPeriod;
  std::atomic<bool> m_threadRunning{false};
  std::atomic<std::uint32_t> m_bytesRead{0};
  std::atomic<bool> RidRunning{false};
};

}  // namespace UsbHid
