#include "platform/hid/usb_strings.h"

#include <libusb.h>

#include <algorithm>
#include <array>

namespace hid {
namespace {

constexpr unsigned kControlTimeoutMs = 200;
constexpr std::uint16_t kDefaultLanguage = 0x0409;

}  // namespace

struct UsbStrings::State {
  libusb_context* context = nullptr;
  libusb_device_handle* handle = nullptr;
  std::uint8_t manufacturerIndex = 0;
  std::uint16_t language = kDefaultLanguage;
  ~State() {
    if (handle) libusb_close(handle);
    if (context) libusb_exit(context);
  }
};

UsbStrings::UsbStrings(int busNumber, int deviceAddress) : bus_(busNumber), address_(deviceAddress) {}
UsbStrings::~UsbStrings() = default;

bool UsbStrings::open() {
  if (state_ && state_->handle) return true;
  if (bus_ < 0 || address_ < 0) return false;
  auto state = std::make_unique<State>();
  if (libusb_init(&state->context) != 0) return false;
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(state->context, &list);
  for (ssize_t i = 0; i < count; ++i) {
    libusb_device* d = list[i];
    if (libusb_get_bus_number(d) != bus_ || libusb_get_device_address(d) != address_) continue;
    libusb_device_descriptor desc{};
    if (libusb_get_device_descriptor(d, &desc) == 0 && libusb_open(d, &state->handle) == 0) {
      state->manufacturerIndex = desc.iManufacturer;
    }
    break;
  }
  if (list) libusb_free_device_list(list, 1);
  if (!state->handle) return false;
  // The first language the device offers.
  std::array<std::uint8_t, 8> langs{};
  const int n = libusb_control_transfer(
      state->handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
      static_cast<std::uint16_t>(LIBUSB_DT_STRING << 8), 0, langs.data(),
      static_cast<std::uint16_t>(langs.size()), kControlTimeoutMs);
  if (n >= 4 && langs[1] == LIBUSB_DT_STRING) {
    state->language = static_cast<std::uint16_t>(langs[2] | (langs[3] << 8));
  }
  state_ = std::move(state);
  return true;
}

bool UsbStrings::readDescriptor(std::uint8_t index, std::span<std::uint8_t> out) {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  if (!open()) return false;
  std::array<std::uint8_t, 255> raw{};
  const int n = libusb_control_transfer(
      state_->handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
      static_cast<std::uint16_t>((LIBUSB_DT_STRING << 8) | index), state_->language, raw.data(),
      static_cast<std::uint16_t>(raw.size()), kControlTimeoutMs);
  if (n < 2 || raw[1] != LIBUSB_DT_STRING) {
    if (n == LIBUSB_ERROR_NO_DEVICE || n == LIBUSB_ERROR_IO) state_.reset();
    return false;
  }
  const std::size_t length = std::min<std::size_t>({std::size_t{raw[0]}, static_cast<std::size_t>(n)});
  if (length < 2) return false;
  std::copy_n(raw.begin() + 2, std::min(out.size(), length - 2), out.begin());
  return true;
}

bool UsbStrings::manufacturer(std::span<std::uint8_t> out) {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  if (!open() || state_->manufacturerIndex == 0) return false;
  return readDescriptor(state_->manufacturerIndex, out);
}

bool UsbStrings::indexed(std::uint8_t index, std::span<std::uint8_t> out) {
  return readDescriptor(index, out);
}

}  // namespace hid
