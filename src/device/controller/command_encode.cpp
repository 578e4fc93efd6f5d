/*
 * Packs a command code and its 16-bit value into one of two 8-byte layouts. Only the output report
 * applies the firmware-dependent code shift; the vendor payload carries the code unchanged.
 */
#include "device/controller/command_encode.h"

#include "device/controller/controller_protocol.h"
#include "device/controller/wire.h"

namespace lv_device {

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
  // The division keeps the upper half of the firmware id: 0x13140000 gives 0x1314.
  r[0] = (firmwareId / 0x10000) >= protocol::kCommandReportF1From ? protocol::kReportCommandNew
                                                                   : protocol::kReportCommandOld;
  r[1] = 0;
  wire::put16le(r, 2, commandCodeAsSent(firmwareId, code));
  wire::put16le(r, 4, value);
  r[6] = 0xFF;
  r[7] = 0xFF;
  return r;
}

std::array<std::uint8_t, 8> vendorCommandPayload(std::uint8_t code, std::uint16_t value) {
  std::array<std::uint8_t, 8> p{};
  wire::put16le(p, 0, code);
  wire::put32le(p, 2, value);
  return p;
}

}  // namespace lv_device
