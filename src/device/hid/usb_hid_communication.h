#pragma once
// One opened HID interface of the controller: its handles, report buffers,
// capabilities and input worker thread, and the feature-report transport and
// wake-up sequence built on its feature reports.
//
// The fields are public because the controller object and the items read them
// directly; fields that several threads touch are atomic, the input buffer is
// guarded by inputMutex. The HID host is the process host (hid::host()), which
// tests replace with hid::ScopedHost.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "device/hid/hid_event.h"
#include "device/hid/touch_input_reader.h"
#include "platform/hid/host.h"

namespace UsbHid {

class usbHidCommunication {
 public:
  using Event = HidEvent<usbHidCommunication>;
  using EventHandler = Event::Handler;
  using IndexString = std::array<std::uint8_t, hid::kIndexedStringBytes>;

  usbHidCommunication(std::int32_t iInterface, std::int32_t interfaceCount,
                      std::int32_t outputLength, std::int32_t inputLength,
                      std::int32_t pauseMs);
  ~usbHidCommunication();
  usbHidCommunication(const usbHidCommunication&) = delete;
  usbHidCommunication& operator=(const usbHidCommunication&) = delete;

  // ---- search, open, close ----
  // With `preferredPort`, an interface of those ids on that USB port is taken
  // before any other: a controller back from a reboot where another of its
  // kind is plugged too.
  void findDevice(std::uint16_t vendorId, std::uint16_t productId,
                  std::string_view preferredPort = {});
  // Only an interface of those ids on that USB port is taken.
  void findDeviceOnPort(std::uint16_t vendorId, std::uint16_t productId, std::string_view port);
  // The USB port of an interface of those ids on another port than `port`,
  // found without opening it; empty when there is none.
  std::string portOfAnother(std::uint16_t vendorId, std::uint16_t productId, std::string_view port) const;
  bool isDeviceAttached() const { return deviceAttached.load(); }
  std::string Real_PID() const;
  void detachUsbDevice();
  std::uint16_t getFeatureByteLength();
  std::int32_t getInBufLen() const { return inBufLen; }
  // After a findDevice that found its interface but could not open it: the
  // interface's hardware id and path and the host's reason; empty otherwise.
  std::string openFailure() const;
  // The USB port of the interface last opened (empty when the host cannot tell).
  std::string portPath() const;

  // ---- feature reports and strings ----
  // A buffer of `length` bytes (0: the feature length) with the report id in
  // byte 0; empty when that length is 0.
  std::vector<std::uint8_t> hid_get_feature(std::uint8_t reportId, bool& success,
                                            std::uint16_t length);
  std::vector<std::uint8_t> hid_get_feature(std::uint8_t reportId, bool& success);
  std::vector<std::uint8_t> hid_get_feature(std::uint8_t reportId);
  // Sends the first feature-length bytes; false for a shorter buffer.
  bool hid_set_feature(std::span<const std::uint8_t> buffer);
  IndexString get_index_string(std::uint8_t index, bool& success);

  // ---- output and input reports ----
  bool send_bytes(std::span<const std::uint8_t> data, std::uint16_t length);
  bool read_bytes(std::span<std::uint8_t> destination, std::int32_t length);
  void enableStreaming();
  void AbordThread();
  bool threadRunning() const { return m_threadRunning.load(); }
  std::uint32_t ThreadPeriod() const { return threadPeriod.load(); }
  void ThreadPeriod(std::uint32_t ms) { threadPeriod.store(ms); }
  bool isActive(bool clear = false);

  // ---- touch input (touch interface) ----
  // The touch collection's reports come from a reader of this interface's
  // input reports on its own handle and thread. Starts it when the interface
  // is attached and not broken; true when it runs (also when it already ran).
  // It runs until the interface is closed or the controller goes away.
  // `accept` stands for the receiving window: a report is handed on only while
  // it answers true (the main window takes touches only outside a reboot).
  using RawInputGate = std::function<bool()>;
  bool RegisterIF0(RawInputGate accept = {});
  // True while the reader runs (false after close or unplug: register again
  // after the next connection).
  bool isRegistered() const;
  // One input report from the device with these ids: copied into the input
  // buffer (at most the input length, zero after it), the data-arrived count
  // set to its size and EventNewData raised on the calling thread. Dropped
  // while touch input is off and when the ids are not this interface's own.
  void GetIF0Data(std::span<const std::uint8_t> report, std::uint16_t sourceVendorId,
                  std::uint16_t sourceProductId);

  // ---- notices and events ----
  // Registers `form` for arrival and removal notices of HID interfaces, for
  // the life of this object.
  void requestDeviceNotificationsToForm(hid::NoticeHandler form);
  int add_EventNewData(EventHandler h) { return EventNewData.add(std::move(h)); }
  void remove_EventNewData(int token) { EventNewData.remove(token); }
  int add_EventStartWakingUp(EventHandler h) { return EventStartWakingUp.add(std::move(h)); }
  void remove_EventStartWakingUp(int token) { EventStartWakingUp.remove(token); }
  int add_EventStopWakingUp(EventHandler h) { return EventStopWakingUp.add(std::move(h)); }
  void remove_EventStopWakingUp(int token) { EventStopWakingUp.remove(token); }

  // ---- feature-report transport (touch interface) ----
  bool receive_feature_report(std::uint8_t code, std::span<std::uint8_t> buffer,
                              std::uint16_t length);
  bool send_feature_report(std::uint8_t code, std::span<const std::uint8_t> data,
                           std::uint16_t length);
  bool receive_feature_RQ(std::uint8_t code, std::span<std::uint8_t> buffer,
                          std::uint16_t length);
  bool send_feature_RQ(std::uint8_t code, std::span<const std::uint8_t> data,
                       std::uint16_t length);
  bool WakeUp_Device();

  // Lets pending window messages run during the wake-up pauses (set by the UI).
  std::function<void()> messagePump;

  // ---- fields ----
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
  // Null while closed.
  std::shared_ptr<hid::Device> WriteHandle;
  std::shared_ptr<hid::Device> ReadHandle;
  mutable std::mutex inputMutex;  // guards inputBuffer

  Event EventNewData;
  Event EventStartWakingUp;
  Event EventStopWakingUp;

 private:
  std::shared_ptr<hid::Device> writeHandle() const;
  std::shared_ptr<hid::Device> readHandle() const;
  std::shared_ptr<std::mutex> exchangeLock() const;
  bool openInterface(const hid::InterfaceInfo& info, std::uint16_t vendorId,
                     std::uint16_t productId, const std::string& lowerHardwareId);
  bool acceptsInterface(std::uint16_t vendorId, std::uint16_t productId, const std::string& lowerId) const;
  void search(std::uint16_t vendorId, std::uint16_t productId, std::string_view port, bool onlyThatPort);
  void inputLoop(std::shared_ptr<hid::Device> reader, std::size_t length);
  bool pauseUnlessStopped(std::uint32_t ms);
  std::string manufacturerText();
  void pump();
  void stopTouchInput();

  mutable std::mutex handlesMutex_;  // guards the handles, path, lengths and lock
  std::shared_ptr<std::mutex> exchangeLock_;
  std::mutex outputMutex_;           // guards outputBuffer
  std::mutex threadMutex_;           // orders enableStreaming and AbordThread
  std::mutex stopMutex_;
  std::condition_variable stopCv_;
  bool stopRequested_ = false;
  std::thread inputThread_;
  std::vector<hid::NoticeSubscription> notices_;
  std::string hardwareId_;                       // of the opened interface
  std::string openFailure_;
  std::string portPath_;
  mutable std::mutex touchReaderMutex_;  // guards the two below (never held in a join)
  std::unique_ptr<TouchInputReader> touchReader_;
  // Readers stopped by their own handler: their thread still runs in this
  // object until the handler returns, so they are joined by the next stop
  // from another thread (at the latest the destructor's).
  std::vector<std::unique_ptr<TouchInputReader>> selfStoppedReaders_;
};

// The manufacturer text from the raw string: the characters before the first
// NUL (at most 64), empty when one lies outside U+0001..U+00FF.
std::string manufacturerText(std::span<const std::uint8_t> utf16le);

}  // namespace UsbHid
