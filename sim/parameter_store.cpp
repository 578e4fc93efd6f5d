#include "sim/parameter_store.h"

#include <algorithm>
#include <string>

#include "device/controller/controller_protocol.h"
#include "device/controller/random_access_parameter.h"
#include "device/flash/spi_registers.h"
#include "device/hid/hid_protocol.h"

namespace sim {

namespace proto = UsbHid::protocol;
namespace spi = flash::spi;

namespace {

namespace ra = lv_device::random_access;
constexpr std::uint8_t kReportRandomAccess = ra::kReport;
constexpr std::size_t kReplyData = ra::kReplyData;
constexpr std::size_t kReplyBytes = ra::kReadChunk;
constexpr std::uint8_t kLongData = ra::kLongData;

// Takes the address from bytes 2 to 5, so r must hold at least six bytes. 0x00020010 arrives as 00
// 02 00 10 when bigEndian is set and as 10 00 02 00 otherwise.
std::uint32_t address(const ParameterStore& s, std::span<const std::uint8_t> r) {
  std::uint32_t a = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint32_t b = r[2 + i];
    a |= s.bigEndian ? b << (8 * (3 - i)) : b << (8 * i);
  }
  return a;
}

}  // namespace

void ParameterStore::reloadAfterRestart() {
  // One byte other than 0xFF is enough for the lasting image to count as written, and it is then
  // used whole.
  const bool erased = std::all_of(lasting.begin(), lasting.end(), [](std::uint8_t b) { return b == 0xFF; });
  working = erased ? builtIn : lasting;
  readAddress = 0;
  // Without a cursor, long-data chunks are refused until a new bare address report arrives. The
  // random-access bytes themselves survive the restart.
  writeCursor.reset();
}

void ParameterStore::putRandomAccess(std::uint32_t at, const std::vector<std::uint8_t>& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) randomAccess[at + static_cast<std::uint32_t>(i)] = bytes[i];
}

void ParameterStore::putIdentity(std::uint32_t hardwareId, std::uint32_t serialNo) {
  std::vector<std::uint8_t> hw(kHardwareIdBytes);
  for (std::size_t i = 0; i < hw.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(hardwareId >> (8 * i));
    hw[bigEndian ? hw.size() - 1 - i : i] = b;
  }
  putRandomAccess(kHardwareIdAddress, hw);
  const std::string serial = std::to_string(serialNo);
  std::vector<std::uint8_t> sn(kSerialNumberBytes, 0);
  std::copy_n(serial.begin(), std::min(serial.size(), sn.size()), sn.begin());
  putRandomAccess(kSerialNumberAddress, sn);
}

// Addresses that were never written read as 0, so the result has n bytes whatever the map holds.
std::vector<std::uint8_t> ParameterStore::getRandomAccess(std::uint32_t at, std::size_t n) const {
  std::vector<std::uint8_t> out(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto it = randomAccess.find(at + static_cast<std::uint32_t>(i));
    if (it != randomAccess.end()) out[i] = it->second;
  }
  return out;
}

std::shared_ptr<ParameterStore> installParameterStore(Controller& c, const std::shared_ptr<LumivaneState>& state) {
  auto s = std::make_shared<ParameterStore>();
  bool vendorImage = false;
  {
    std::lock_guard lock(state->mutex);
    if (state->parameterStore) return state->parameterStore;
    state->parameterStore = s;
    vendorImage = state->typeLetter == 'T' || state->typeLetter == 'R';
    s->bigEndian = vendorImage;
    s->putIdentity(state->identity.hardwareId, state->identity.serialNo);
  }

  c.addTransportReadHandler(proto::code(proto::TransportCode::ReadImage),
                            [s](const TransportRead& r) -> std::optional<std::vector<std::uint8_t>> {
                              std::lock_guard lock(s->mutex);
                              if (r.count == 0 || r.count > kParameterImageBytes || s->refuseImageRead)
                                return std::nullopt;
                              std::vector<std::uint8_t> image(s->working.begin(), s->working.begin() + r.count);
                              for (const auto& [entry, value] : s->readBackChanged) {
                                const std::size_t at = (3 * entry + 2) * 2;
                                if (at + 1 >= image.size()) continue;
                                image[at] = static_cast<std::uint8_t>(value);
                                image[at + 1] = static_cast<std::uint8_t>(value >> 8);
                              }
                              return image;
                            });
  c.addTransportWriteHandler(proto::code(proto::TransportCode::WriteImage), [s](const TransportWrite& w) {
    std::lock_guard lock(s->mutex);
    if (w.data.size() != kParameterImageBytes || s->refuseImageWrite) return false;
    s->working.assign(w.data.begin(), w.data.end());
    return true;
  });
  // Types T and R: the vendor interface's output report is the image whole,
  // its first byte in the report id's place.
  if (vendorImage) {
    c.setInterfaceOutputHandler(proto::kVendorInterface, [s](int, std::span<const std::uint8_t> r) {
      if (r.size() < kParameterImageBytes) return false;
      std::lock_guard lock(s->mutex);
      s->working.assign(r.begin(), r.begin() + kParameterImageBytes);
      return true;
    });
  }
  Controller* wire = &c;
  const auto operation = [s, wire](std::uint8_t op) {
    return [s, wire, op](std::span<const std::uint8_t>) {
      std::lock_guard lock(s->mutex);
      switch (op) {
        case spi::kParameterFlashLoad:
          if (s->refuseLoad) return false;
          s->working = s->lasting;
          ++s->loads;
          return true;
        case spi::kParameterFlashWrite:
          if (s->refuseWrite) return false;
          s->lasting = s->working;
          if (s->writeNotKept) std::fill(s->lasting.begin(), s->lasting.end(), 0xFF);
          ++s->writes;
          return true;
        default:
          if (s->refuseErase || wire->reachStep(Step::ParameterFlashErase)) return false;
          std::fill(s->lasting.begin(), s->lasting.end(), 0xFF);
          ++s->erases;
          return true;
      }
    };
  };
  for (std::uint8_t op : {spi::kParameterFlashLoad, spi::kParameterFlashWrite, spi::kParameterFlashErase})
    c.addVendorCommandHandler(op, operation(op));

  // Random access over feature report 0xF3 of the touch interface's second
  // handle. A bare address report arms a read and starts a long write.
  c.addFeatureHandler(
      kReportRandomAccess,
      {[s](int iface, std::span<std::uint8_t> r) {
         if (iface != proto::kTouchInterface || r.size() < kReplyData) return false;
         std::lock_guard lock(s->mutex);
         if (platform::clock().now() < s->refuseRandomReadsUntil) return false;
         const auto data = s->getRandomAccess(s->readAddress, std::min(kReplyBytes, r.size() - kReplyData));
         r[1] = ra::kAddressOnly;
         for (std::size_t i = 0; i < 4; ++i) {
           const auto b = static_cast<std::uint8_t>(s->readAddress >> (8 * i));
           r[2 + (s->bigEndian ? 3 - i : i)] = b;
         }
         std::copy(data.begin(), data.end(), r.begin() + kReplyData);
         return true;
       },
       [s](int iface, std::span<const std::uint8_t> r) {
         if (iface != proto::kTouchInterface || r.size() < 2) return false;
         std::lock_guard lock(s->mutex);
         const std::uint8_t length = r[1];
         if (length & kLongData) {
           const std::size_t n = length & 0x3F;
           if (!s->writeCursor || r.size() < 2 + n) return false;
           const std::vector<std::uint8_t> chunk(r.begin() + 2, r.begin() + 2 + static_cast<std::ptrdiff_t>(n));
           if (!s->dropRandomWrites) s->putRandomAccess(*s->writeCursor, chunk);
           *s->writeCursor += static_cast<std::uint32_t>(n);
           return true;
         }
         if (r.size() < 6) return false;
         const std::uint32_t at = address(*s, r);
         const std::size_t n = (length + 60U) & 0x3FU;  // the value bytes after the address
         if (n == 0) {
           s->readAddress = at;
           s->writeCursor = at;
           return true;
         }
         if (r.size() < 6 + n) return false;
         if (platform::clock().now() < s->refuseRandomWritesUntil) return false;
         if (!s->dropRandomWrites)
           s->putRandomAccess(at, std::vector<std::uint8_t>(r.begin() + 6, r.begin() + 6 + static_cast<std::ptrdiff_t>(n)));
         s->writeCursor.reset();
         return true;
       }});
  return s;
}

}  // namespace sim
