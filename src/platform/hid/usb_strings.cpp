/*
 * Reads string descriptors over a link that open() makes when there is none and that
 * readDescriptor drops once a reply says it is lost, so the next read opens a new one. The public
 * methods take the lock and the private ones rely on it, because the mutex is not recursive.
 */
#include "platform/hid/usb_strings.h"

#include <algorithm>
#include <array>

namespace hid {
namespace {

constexpr std::uint16_t kDefaultLanguage = 0x0409;
constexpr std::uint8_t kStringDescriptorType = 3;

}  // namespace

UsbStrings::UsbStrings(HidrawSystem& system, int busNumber, int deviceAddress)
    : system_(system), bus_(busNumber), address_(deviceAddress) {}
UsbStrings::~UsbStrings() = default;

bool UsbStrings::open() {
  if (link_) return true;
  if (bus_ < 0 || address_ < 0) return false;
  auto link = system_.openUsb(bus_, address_);
  if (!link) return false;
  // The first language the device offers.
  std::array<std::uint8_t, 8> langs{};
  language_ = kDefaultLanguage;
  const auto reply = link->stringDescriptor(0, 0, langs);
  // Language ids follow a two-byte header, low byte first: 04 03 07 04 gives 0x0407.
  if (reply.ok && reply.bytes >= 4 && langs[1] == kStringDescriptorType) {
    language_ = static_cast<std::uint16_t>(langs[2] | (langs[3] << 8));
  }
  link_ = std::move(link);
  return true;
}

bool UsbStrings::readDescriptor(std::uint8_t index, std::span<std::uint8_t> out) {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  if (!open()) return false;
  std::array<std::uint8_t, 255> raw{};
  const auto reply = link_->stringDescriptor(index, language_, raw);
  if (!reply.ok || reply.bytes < 2 || raw[1] != kStringDescriptorType) {
    if (reply.lost) link_.reset();
    return false;
  }
  // The device's own length byte is capped by what arrived: 20 claimed with 10 received copies at
  // most 8 text bytes.
  const std::size_t length = std::min<std::size_t>(raw[0], reply.bytes);
  if (length < 2) return false;
  std::copy_n(raw.begin() + 2, std::min(out.size(), length - 2), out.begin());
  return true;
}

bool UsbStrings::manufacturer(std::span<std::uint8_t> out) {
  std::lock_guard guard(mutex_);
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  if (!open() || link_->manufacturerIndex() == 0) return false;
  return readDescriptor(link_->manufacturerIndex(), out);
}

bool UsbStrings::indexed(std::uint8_t index, std::span<std::uint8_t> out) {
  std::lock_guard guard(mutex_);
  return readDescriptor(index, out);
}

}  // namespace hid
