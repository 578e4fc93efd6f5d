#pragma once
// USB string descriptors of the device behind a hidraw node, read with libusb
// control transfers on endpoint 0. No interface is claimed, so the kernel's
// HID drivers keep the device.

#include <cstdint>
#include <memory>
#include <span>

namespace hid {

class UsbStrings {
 public:
  UsbStrings(int busNumber, int deviceAddress);
  ~UsbStrings();
  UsbStrings(const UsbStrings&) = delete;
  UsbStrings& operator=(const UsbStrings&) = delete;

  // The manufacturer string's UTF-16LE text, zero after it.
  bool manufacturer(std::span<std::uint8_t> out);
  // String descriptor `index`, its text bytes raw, zero after them.
  bool indexed(std::uint8_t index, std::span<std::uint8_t> out);

 private:
  struct State;
  bool open();
  bool readDescriptor(std::uint8_t index, std::span<std::uint8_t> out);
  std::unique_ptr<State> state_;
  int bus_;
  int address_;
};

}  // namespace hid
