#include "sim/identity.h"

#include "device/controller/controller_protocol.h"
#include "device/controller/wire.h"

namespace sim {

namespace p = lv_device::protocol;
namespace wire = lv_device::wire;

namespace {

void fillShortLayout(const Identity& id, std::span<std::uint8_t> r) {
  wire::put32le(r, p::kIdFirmware, id.firmwareId);
  wire::put32le(r, p::kIdHardware, id.hardwareId);
  wire::put32le(r, p::kIdSerial, id.serialNo);
  wire::put8(r, p::kIdTouchPerReport, id.nTouchPerReport);
  wire::put8(r, p::kIdBytesTouch, id.nBytesTouch);
  const std::uint32_t family = (id.firmwareId >> 12) & 0xF;
  if (family == 2 || family == 8) {
    std::uint16_t check = static_cast<std::uint16_t>(~(id.firmwareId & 0xFFF));
    if (!id.revisionCheckMatches) check ^= 1;
    wire::put16le(r, p::kIdRevisionCheck, check);
    wire::put16le(r, p::kIdRevisionId, id.revisionId);
    wire::put16le(r, p::kIdBuildNo, id.buildNo);
  } else if ((id.firmwareId >> 24) < 0x23) {
    wire::put16le(r, p::kIdSvnOld, id.svnRevision);
  } else {
    wire::put16le(r, p::kIdSvnNew, id.svnRevision);
  }
}

}  // namespace

void installIdentity(Controller& c, std::shared_ptr<LumivaneState> state) {
  c.addFeatureHandler(p::kReportIdent44, {[state](int iface, std::span<std::uint8_t> r) {
                                            if (iface != 0) return false;
                                            std::lock_guard lock(state->mutex);
                                            wire::put8(r, 1, state->identity.nTouchesMax);
                                            return true;
                                          },
                                          nullptr});
  c.addFeatureHandler(p::kReportFirmware, {[state](int iface, std::span<std::uint8_t> r) {
                                             if (iface != 0) return false;
                                             std::lock_guard lock(state->mutex);
                                             fillShortLayout(state->identity, r);
                                             return true;
                                           },
                                           [](int iface, std::span<const std::uint8_t>) {
                                             return iface == 0;
                                           }});
  c.addFeatureHandler(p::kReportLongIdent, {[state](int iface, std::span<std::uint8_t> r) {
                                              std::lock_guard lock(state->mutex);
                                              const Identity& id = state->identity;
                                              if (iface != 0 || !id.longLayout) return false;
                                              if (r.size() < p::kLongIdentFeatureLength) return false;
                                              wire::put8(r, p::kLongContacts, id.nTouchesMax);
                                              for (std::size_t i = 0; i < 256; ++i) {
                                                r[2 + i] = static_cast<std::uint8_t>(i);
                                              }
                                              wire::put32le(r, p::kLongSerial, id.serialNo);
                                              wire::put32le(r, p::kLongHardware, id.hardwareId);
                                              wire::put32le(r, p::kLongFirmware, id.firmwareId);
                                              return true;
                                            },
                                            nullptr});

  std::lock_guard lock(state->mutex);
  const Identity& id = state->identity;
  if (id.platformString) {
    c.setIndexedString(p::kStringPlatform,
                       std::vector<std::uint8_t>{static_cast<std::uint8_t>(*id.platformString),
                                                 static_cast<std::uint8_t>(*id.platformString >> 8)});
  }
  c.setIndexedString(p::kString129, id.string129);
  c.setIndexedString(p::kString130, id.string130);
}

}  // namespace sim
