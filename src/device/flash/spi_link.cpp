#include "device/flash/spi_link.h"

#include <algorithm>
#include <array>
#include <vector>

#include "device/flash/spi_registers.h"
#include "device/hid/hid_protocol.h"
#include "device/hid/wire_bytes.h"
#include "platform/clock.h"

namespace flash::link {

namespace proto = UsbHid::protocol;
namespace wire = UsbHid::wire;

namespace {

// The status waits of one instruction look this many times.
constexpr int kStatusLooks = 3;
// Receive bytes left over from an earlier transfer; a receive side that never
// empties is a fault, not something to wait on for ever.
constexpr int kMaxStaleReceiveBytes = 16;
constexpr std::int64_t kInstructionPauseMs = 10;
constexpr std::int64_t kProtectionPollMs = 10;
// With the 10 ms poll this allows about one second for a status write.
constexpr int kProtectionBusyBudget = 100;
constexpr std::int64_t kEraseCommandPauseMs = 20;

// The looks follow each other without a pause; the exchanges themselves take the time. A failed
// read uses up a look just as a wrong value does, so one lost answer does not end the wait.
bool waitSpi(Hid& hid, std::uint32_t flag, bool wanted) {
  for (int i = 0; i < kStatusLooks; ++i) {
    std::uint32_t v = 0;
    if (readWord(hid, spi::kRegSpiStatus, v) && ((v & flag) != 0) == wanted) return true;
  }
  return false;
}

bool queueByte(Hid& hid, std::uint8_t b) {
  const std::array<std::uint8_t, 1> one{b};
  return setRegisters(hid, spi::kRegSpiTransmit, spi::kRegSpiTransmit, one);
}

// Stopping the transfer is asked again when its answer is lost, so that no
// failure leaves the SPI port selected.
constexpr int kStopTries = 3;
bool stopTransfer(Hid& hid) {
  for (int i = 0; i < kStopTries; ++i) {
    // Repeating is harmless: clearing a bit that is already clear leaves the register as it was.
    if (changeBits(hid, spi::kRegSpiControl, spi::kSpiRun, false)) return true;
  }
  return false;
}

// The return value tells whether the status could be read, and present whether a byte is waiting;
// present is untouched on failure.
bool receivedData(Hid& hid, bool& present) {
  std::uint32_t v = 0;
  if (!readWord(hid, spi::kRegSpiStatus, v)) return false;
  present = (v & spi::kSpiReceived) != 0;
  return true;
}

bool takeByte(Hid& hid, std::uint8_t& b) {
  std::array<std::uint8_t, 1> one{};
  if (!getRegisters(hid, spi::kRegSpiReceive, spi::kRegSpiReceive, one)) return false;
  b = one[0];
  return true;
}

// Each round looks first and then takes one byte, so up to 15 leftovers are cleared and the
// sixteenth look has to find the receive side empty.
bool drainReceive(Hid& hid) {
  for (int i = 0; i < kMaxStaleReceiveBytes; ++i) {
    bool present = false;
    if (!receivedData(hid, present)) return false;
    if (!present) return true;
    std::uint8_t ignored = 0;
    if (!takeByte(hid, ignored)) return false;
  }
  return false;
}

// Runs one instruction; `status` receives the status register for a status read.
bool run(Hid& hid, std::uint8_t code, std::span<const std::uint8_t> further,
         std::optional<std::uint8_t>* status) {
  // Bytes are queued while the port is stopped and go out together once the run bit is set, so the
  // flash sees the code and its further bytes as one instruction.
  if (!waitSpi(hid, spi::kSpiRoom, true)) return false;
  platform::clock().sleepMs(kInstructionPauseMs);
  if (!queueByte(hid, code)) return false;
  for (std::uint8_t b : further) {
    if (!queueByte(hid, b)) return false;
  }
  if (status) {
    // SPI returns one byte for each byte sent. The dummy provides the clock for the status byte,
    // and draining beforehand makes sure that the two bytes read later belong to this transfer.
    if (!drainReceive(hid) || !queueByte(hid, spi::kDummy)) return false;
  }
  if (!changeBits(hid, spi::kRegSpiControl, spi::kSpiRun, true)) {
    // The write may have landed even though its answer was lost.
    stopTransfer(hid);
    return false;
  }
  bool ok = waitSpi(hid, spi::kSpiBusy, false);
  if (ok && status) {
    std::array<std::uint8_t, 2> got{};
    int n = 0;
    // The first byte came in while the code went out and means nothing; the second is the status.
    // A missing byte ends the loop with n below 2.
    while (ok && n < 2) {
      bool present = false;
      ok = receivedData(hid, present);
      if (!ok || !present) break;
      ok = takeByte(hid, got[static_cast<std::size_t>(n)]);
      if (ok) ++n;
    }
    // Without the second byte there is no status: that is a failed read.
    if (ok && n == 2) *status = got[1];
    else ok = false;
  }
  // The stop is made before the results are combined, because ok && stopTransfer(hid) would leave
  // the port running after a failure.
  const bool stopped = stopTransfer(hid);
  return ok && stopped;
}

}  // namespace

bool getRegisters(Hid& hid, std::uint32_t first, std::uint32_t last, std::span<std::uint8_t> out) {
  if (last < first) return false;
  const std::uint32_t n = last - first + 1;
  if (n > spi::kWindowBytes || out.size() < n) return false;
  std::array<std::uint8_t, spi::kWindowBytes> b{};
  wire::put32<0>(b, first);
  if (!hid.receive_feature_RQ(proto::code(proto::TransportCode::ReadRegisters), b,
                              static_cast<std::uint16_t>(n)))
    return false;
  std::copy_n(b.begin(), n, out.begin());
  return true;
}

bool setRegisters(Hid& hid, std::uint32_t first, std::uint32_t last, std::span<const std::uint8_t> data) {
  if (last < first) return false;
  const std::uint32_t n = last - first + 1;
  if (n > spi::kWindowBytes || data.size() < n) return false;
  std::array<std::uint8_t, 4 + spi::kWindowBytes> b{};
  wire::put32<0>(b, first);
  std::copy_n(data.begin(), n, b.begin() + 4);
  return hid.send_feature_RQ(proto::code(proto::TransportCode::WriteRegisters),
                             std::span<const std::uint8_t>(b).first(4 + n),
                             static_cast<std::uint16_t>(n));
}

bool readWord(Hid& hid, std::uint32_t reg, std::uint32_t& value) {
  std::array<std::uint8_t, 4> b{};
  if (!getRegisters(hid, reg, reg + 3, b)) return false;
  const auto word = wire::get32(b, 0);
  if (!word) return false;
  value = *word;
  return true;
}

bool writeWord(Hid& hid, std::uint32_t reg, std::uint32_t value) {
  std::array<std::uint8_t, 4> b{};
  wire::put32<0>(b, value);
  return setRegisters(hid, reg, reg + 3, b);
}

bool changeBits(Hid& hid, std::uint32_t reg, std::uint32_t bits, bool set) {
  std::uint32_t v = 0;
  if (!readWord(hid, reg, v)) return false;
  // The other bits go back as they were read; a change the controller makes between the two
  // exchanges is overwritten.
  return writeWord(hid, reg, set ? (v | bits) : (v & ~bits));
}

bool instruction(Hid& hid, std::uint8_t code, std::span<const std::uint8_t> further) {
  return run(hid, code, further, nullptr);
}

std::optional<std::uint8_t> readStatus(Hid& hid) {
  std::optional<std::uint8_t> status;
  if (!run(hid, spi::kReadStatus, {}, &status)) return std::nullopt;
  return status;
}

std::optional<bool> busy(Hid& hid) {
  const auto status = readStatus(hid);
  if (!status) return std::nullopt;
  return (*status & spi::kStatusBusy) != 0;
}

bool waitIdle(Hid& hid, std::int64_t pauseMs, int& busyBudget) {
  for (;;) {
    const auto b = busy(hid);
    if (!b) return false;
    if (!*b) return true;
    // The budget belongs to the caller and keeps falling across calls. With 1 left, the first busy
    // answer still gets a pause and the second gives up.
    if (--busyBudget < 0) return false;
    platform::clock().sleepMs(pauseMs);
  }
}

bool setProtection(Hid& hid, bool on) {
  // The flash ignores a status write unless write enable came before it; the status read in
  // between does not cancel it.
  if (!instruction(hid, spi::kWriteEnable)) return false;
  const auto status = readStatus(hid);
  if (!status) return false;
  // Turning on makes 0x00 into 0x8C. Turning off makes 0x8C into 0x80: bits 2 and 3 are cleared
  // and bit 7 keeps its value.
  const std::uint8_t value = on ? static_cast<std::uint8_t>(*status | spi::kProtectOn)
                                : static_cast<std::uint8_t>(*status & spi::kProtectOff);
  const std::array<std::uint8_t, 1> further{value};
  if (!instruction(hid, spi::kWriteStatus, further)) return false;
  int budget = kProtectionBusyBudget;
  return waitIdle(hid, kProtectionPollMs, budget);
}

bool eraseCommand(Hid& hid, std::uint8_t operation, std::uint32_t address) {
  std::array<std::uint8_t, spi::kEraseCommandBytes> payload{};
  payload[0] = operation;
  wire::put32<1>(payload, address);
  const bool ok = hid.send_feature_report(proto::code(proto::TransportCode::VendorCommand), payload,
                                          spi::kEraseCommandBytes);
  platform::clock().sleepMs(kEraseCommandPauseMs);
  return ok;
}

std::array<std::uint8_t, 3> sectorAddress(std::uint32_t address) {
  // Address 0x123456 gives 0x02, 0x34, 0x56: the mask drops everything above bit 19.
  return {static_cast<std::uint8_t>((address >> 16) & 0x0F), static_cast<std::uint8_t>(address >> 8),
          static_cast<std::uint8_t>(address)};
}

}  // namespace flash::link
