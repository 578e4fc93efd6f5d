#include "device/controller/command_encode.h"

#include "device/controller/controller_protocol.h"
#include "device/hid/wire_bytes.h"

namespace lv_device {

namespace wire = UsbHid::wire;

std::uint8_t commandCodeAsSent(std::uint32_t firmwareId, std::uint8_t code) {
  if (firmwareId >= protocol::kCommandShiftFrom && firmwareId < protocol::kCommandShiftTo) {
    // With a shift of 225, code 40 becomes 265 and is sent as 9.
    return static_cast<std::uint8_t>((code + protocol::kCommandShift) % 256);
  }
  return code;
}

std::array<std::uint8_t, 8> commandOutputReport(std::uint32_t firmwareId, std::uint8_t code,
                                                std::uint16_t value) {
  std::array<std::uint8_t, 8> r{};
  r[0] = (firmwareId / 0x10000) >= protocol::kCommandReportF1From ? protocol::kReportCommandNew
                                                                   : protocol::kReportCommandOld;
  r[1] = 0;
  wire::put16<2>(r, commandCodeAsSent(firmwareId, code));
  wire::put16<4>(r, value);
  r[6] = 0xFF;
  r[7] = 0xFF;
  return r;
}

std::array<std::uint8_t, 8> vendorCommandPayload(std::uint8_t code, std::uint16_t value) {
  std::array<std::uint8_t, 8> p{};
  wire::put16<0>(p, code);
  wire::put32<2>(p, value);
  return p;
}

}  // namespace lv_device
