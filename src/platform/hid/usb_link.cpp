/*
 * Opens the USB device at a bus number and address in a libusb context of its own and reads string
 * descriptors from it by control transfer. openUsbLink undoes what it has set up when it fails; on
 * success the LibusbLink takes over both context and handle.
 */
#include "platform/hid/usb_link.h"

#include <libusb.h>

#include <algorithm>

namespace hid {
namespace {

constexpr unsigned kControlTimeoutMs = 200;

class LibusbLink final : public UsbLink {
 public:
  LibusbLink(libusb_context* context, libusb_device_handle* handle, std::uint8_t manufacturer)
      : context_(context), handle_(handle), manufacturer_(manufacturer) {}
  // The handle belongs to the context, so it has to be closed first.
  ~LibusbLink() override {
    libusb_close(handle_);
    libusb_exit(context_);
  }
  LibusbLink(const LibusbLink&) = delete;
  LibusbLink& operator=(const LibusbLink&) = delete;

  std::uint8_t manufacturerIndex() const override { return manufacturer_; }

  UsbReply stringDescriptor(std::uint8_t index, std::uint16_t language,
                            std::span<std::uint8_t> out) override {
    const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(out.size(), 0xFFFF));
    // The request value carries the descriptor type in its high byte and the index in its low
    // byte: string 2 is asked for as 0x0302.
    const int n = libusb_control_transfer(
        handle_, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
        static_cast<std::uint16_t>((LIBUSB_DT_STRING << 8) | index), language, out.data(), length,
        kControlTimeoutMs);
    // Only these two errors report the link as lost; a timeout or a stall fails this one request.
    if (n < 0) return {false, n == LIBUSB_ERROR_NO_DEVICE || n == LIBUSB_ERROR_IO, 0};
    return {true, false, static_cast<std::size_t>(n)};
  }

 private:
  libusb_context* context_;
  libusb_device_handle* handle_;
  std::uint8_t manufacturer_;
};

}  // namespace

std::unique_ptr<UsbLink> openUsbLink(int busNumber, int deviceAddress) {
  if (busNumber < 0 || deviceAddress < 0) return nullptr;
  libusb_context* context = nullptr;
  if (libusb_init(&context) != 0) return nullptr;
  libusb_device** list = nullptr;
  libusb_device_handle* handle = nullptr;
  std::uint8_t manufacturer = 0;
  const ssize_t count = libusb_get_device_list(context, &list);
  for (ssize_t i = 0; i < count; ++i) {
    libusb_device* d = list[i];
    if (libusb_get_bus_number(d) != busNumber || libusb_get_device_address(d) != deviceAddress) {
      continue;
    }
    libusb_device_descriptor desc{};
    if (libusb_get_device_descriptor(d, &desc) == 0 && libusb_open(d, &handle) == 0) {
      manufacturer = desc.iManufacturer;
    }
    break;
  }
  // Unreferences the listed devices too; an open handle keeps its own reference.
  if (list) libusb_free_device_list(list, 1);
  if (!handle) {
    libusb_exit(context);
    return nullptr;
  }
  return std::make_unique<LibusbLink>(context, handle, manufacturer);
}

}  // namespace hid
