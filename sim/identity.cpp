#include "sim/identity.h"

#include <atomic>

#include "device/controller/controller_protocol.h"
#include "device/hid/wire_bytes.h"

namespace sim {

namespace p = lv_device::protocol;
namespace wire = UsbHid::wire;

namespace {

// False when the report is too short for the layout.
bool fillShortLayout(const Identity& id, std::span<std::uint8_t> r) {
  if (!wire::put32(r, p::kIdFirmware, id.firmwareId) || !wire::put32(r, p::kIdHardware, id.hardwareId) ||
      !wire::put32(r, p::kIdSerial, id.serialNo) || !wire::put8(r, p::kIdTouchPerReport, id.nTouchPerReport) ||
      !wire::put8(r, p::kIdBytesTouch, id.nBytesTouch))
    return false;
  const std::uint32_t family = (id.firmwareId >> 12) & 0xF;
  if (family == 2 || family == 8) {
    std::uint16_t check = static_cast<std::uint16_t>(~(id.firmwareId & 0xFFF));
    if (!id.revisionCheckMatches) check ^= 1;
    return wire::put16(r, p::kIdRevisionCheck, check) && wire::put16(r, p::kIdRevisionId, id.revisionId) &&
           wire::put16(r, p::kIdBuildNo, id.buildNo);
  }
  return wire::put16(r, (id.firmwareId >> 24) < 0x23 ? p::kIdSvnOld : p::kIdSvnNew, id.svnRevision);
}

// Report 7 outside a transport read: the short layout with the firmware
// identifier moved to bytes 8-11 (bytes 1-4 stay 0, as in the 0xF2 read of
// such firmware).
bool fillReport7Layout(const Identity& id, std::span<std::uint8_t> r) {
  return fillShortLayout(id, r) && wire::put32(r, p::kIdFirmware, 0) &&
         wire::put32(r, p::kReport7Firmware, id.firmwareId);
}

}  // namespace

void installIdentity(Controller& c, std::shared_ptr<LumivaneState> state, FirmwareIdReport where) {
  // A 0xF2 set selects the identification layout on report 7.
  auto report7Selected = std::make_shared<std::atomic<bool>>(false);
  const bool onlyOnReport7 = where == FirmwareIdReport::Report7AfterF2Set;
  c.addFeatureHandler(p::kReportIdent44, {[state](int iface, std::span<std::uint8_t> r) {
                                            if (iface != 0) return false;
                                            std::lock_guard lock(state->mutex);
                                            return wire::put8(r, 1, state->identity.nTouchesMax);
                                          },
                                          nullptr});
  c.addFeatureHandler(p::kReportFirmware,
                      {[state, onlyOnReport7](int iface, std::span<std::uint8_t> r) {
                         if (iface != 0) return false;
                         std::lock_guard lock(state->mutex);
                         if (!fillShortLayout(state->identity, r)) return false;
                         return !onlyOnReport7 || wire::put32(r, p::kIdFirmware, 0);
                       },
                       [report7Selected](int iface, std::span<const std::uint8_t>) {
                         if (iface != 0) return false;
                         *report7Selected = true;
                         return true;
                       }});
  c.setUnarmedReport7Handler([state, report7Selected](std::span<std::uint8_t> r) {
    if (!*report7Selected || r.size() < p::kMinIdentFeatureLength) return false;
    std::lock_guard lock(state->mutex);
    return fillReport7Layout(state->identity, r);
  });
  c.addFeatureHandler(p::kReportLongIdent, {[state](int iface, std::span<std::uint8_t> r) {
                                              std::lock_guard lock(state->mutex);
                                              const Identity& id = state->identity;
                                              if (iface != 0 || !id.longLayout) return false;
                                              if (r.size() < p::kLongIdentFeatureLength) return false;
                                              for (std::size_t i = 0; i < 256; ++i) {
                                                r[2 + i] = static_cast<std::uint8_t>(i);
                                              }
                                              return wire::put8(r, p::kLongContacts, id.nTouchesMax) &&
                                                     wire::put32(r, p::kLongSerial, id.serialNo) &&
                                                     wire::put32(r, p::kLongHardware, id.hardwareId) &&
                                                     wire::put32(r, p::kLongFirmware, id.firmwareId);
                                            },
                                            nullptr});

  // Handlers lock the controller before the state, so the strings are read
  // from a copy: holding the state lock into the controller would invert that.
  const Identity id = [&state] {
    std::lock_guard lock(state->mutex);
    return state->identity;
  }();
  if (id.platformString) {
    c.setIndexedString(p::kStringPlatform,
                       std::vector<std::uint8_t>{static_cast<std::uint8_t>(*id.platformString),
                                                 static_cast<std::uint8_t>(*id.platformString >> 8)});
  }
  c.setIndexedString(p::kString129, id.string129);
  c.setIndexedString(p::kString130, id.string130);
}

}  // namespace sim
