// Asking a type S controller to load, write or erase its parameter flash.
#include <array>

#include "device/flash/flash.h"
#include "device/flash/spi_registers.h"
#include "device/hid/hid_protocol.h"
#include "device/hid/usb_hid_communication.h"
#include "platform/clock.h"

namespace flash {

namespace {
// The controller performs the operation in this time; it sends no reply.
constexpr std::int64_t kOperationMs = 500;

std::uint8_t operationCode(std::int32_t operation) {
  switch (operation) {
    case pflash::kWrite: return spi::kParameterFlashWrite;
    case pflash::kErase: return spi::kParameterFlashErase;
    default: return spi::kParameterFlashLoad;
  }
}
}  // namespace

std::int32_t Flash::PFlashOperation(std::int32_t operation, UsbHid::usbHidCommunication* /*vendor*/,
                                    UsbHid::usbHidCommunication* touch, std::string_view typeLetter) {
  if (typeLetter != "S") return code::kUnsupportedType;
  std::array<std::uint8_t, spi::kParameterFlashCommandBytes> payload{};
  payload[0] = operationCode(operation);
  namespace proto = UsbHid::protocol;
  const bool taken = touch != nullptr &&
                     touch->send_feature_report(proto::code(proto::TransportCode::VendorCommand), payload,
                                                spi::kParameterFlashCommandBytes);
  platform::clock().sleepMs(kOperationMs);
  return taken ? code::kDone : code::kRefused;
}

}  // namespace flash
