#pragma once
// USB string descriptors of the device behind a hidraw node, read over its
// USB link. The link is opened on first use and again after it broke; the UI
// thread and the run thread both read strings, so one lock covers the link
// from its opening through each transfer.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "platform/hid/hidraw_system.h"

namespace hid {

class UsbStrings {
 public:
  UsbStrings(HidrawSystem& system, int busNumber, int deviceAddress);
  ~UsbStrings();
  UsbStrings(const UsbStrings&) = delete;
  UsbStrings& operator=(const UsbStrings&) = delete;

  // The manufacturer string's UTF-16LE text, zero after it.
  bool manufacturer(std::span<std::uint8_t> out);
  // String descriptor `index`, its text bytes raw, zero after them.
  bool indexed(std::uint8_t index, std::span<std::uint8_t> out);

 private:
  bool open();  // lock held
  bool readDescriptor(std::uint8_t index, std::span<std::uint8_t> out);

  HidrawSystem& system_;
  int bus_;
  int address_;
  std::mutex mutex_;
  std::unique_ptr<UsbLink> link_;
  std::uint16_t language_ = 0;
};

}  // namespace hid
