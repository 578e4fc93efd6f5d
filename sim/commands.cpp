/*
 * Carries out the commands a station sends and answers its status and bulk reads, with everything
 * kept in one LumivaneState. Vendor commands (type S) and output reports (the other types) arrive
 * by separate handlers, which check and decode them and meet in runCommand. Longer replies go into
 * bulkPending, which the bulk feature reports then drain piece by piece. The handlers lock the
 * state's mutex themselves, so the helpers they call rely on it being held.
 */
#include "sim/commands.h"

#include "device/controller/controller_protocol.h"
#include "device/hid/wire_bytes.h"
#include "sim/frames.h"

namespace sim {

namespace p = lv_device::protocol;
namespace wire = UsbHid::wire;

namespace {

constexpr auto kStreamPeriod = std::chrono::milliseconds(10);

// The mode flags sit in the low byte: w1High 0x12 with both modes on gives 0x1218.
std::uint16_t statusW1(const LumivaneState& s) {
  std::uint16_t w = static_cast<std::uint16_t>(s.w1High << 8);
  if (s.parameterMode) w |= 1U << 3;
  if (s.flashMode) w |= 1U << 4;
  return w;
}

// The cast keeps only the low eight bits of the reset counter, so the count seen by the station
// wraps after 255.
std::uint16_t statusW2(const LumivaneState& s, platform::TimePoint now) {
  std::uint16_t w = static_cast<std::uint16_t>(s.resetCounter << 8);
  if (s.calibrating(now)) w |= 1U;
  return w;
}

// Runs one command as the firmware understood it. Called with the state locked.
void runCommand(Controller& c, const std::shared_ptr<LumivaneState>& state, std::uint8_t code,
                std::uint16_t value, bool outputReport) {
  LumivaneState& s = *state;
  // Recorded before the switch, so a code that has no effect here still shows in the list.
  s.commands.push_back({code, value, outputReport});
  switch (code) {
    case p::kCmdStartTouch: s.touchProcessing = true; break;
    case p::kCmdStopTouch: s.touchProcessing = false; break;
    case p::kCmdCalibrate:
      // Only the end time is stored; a repeated command moves it later.
      s.calibrationEnd = platform::clock().now() + s.calibrationTime;
      break;
    case p::kCmdDebugStream:
      s.debugStream = value == 1;
      if (s.typeLetter == 'T' || s.typeLetter == 'R') {
        if (s.debugStream) {
          // The stream calls this after readInput has released the input lock. That matters
          // because this command holds the state's mutex while setInputStream takes the input
          // lock; the opposite order could deadlock.
          std::weak_ptr<LumivaneState> weak = state;
          c.setInputStream(1, kStreamPeriod, [weak] {
            auto st = weak.lock();
            if (!st) return std::vector<std::uint8_t>{};
            std::lock_guard lock(st->mutex);
            return nextStreamReport(*st);
          });
        } else {
          c.stopInputStream(1);
        }
      }
      break;
    case p::kCmdFlashMode: s.flashMode = value == 1; break;
    case p::kCmdSoftReset:
      if (value == p::kSoftResetValue) {
        ++s.resetCounter;
        // Runs with the state's mutex still held.
        if (s.onSoftReset) s.onSoftReset();
      }
      break;
    case p::kCmdImageSource: s.imageSource = value; break;
    case p::kCmdStatusRequest:
      if (value == p::kStatusSelector) {
        const auto now = platform::clock().now();
        std::array<std::uint8_t, 12> reply{};
        reply[0] = 0x9F;
        reply[1] = p::kStatusSelector;
        wire::put16be<6>(reply, statusW1(s));
        wire::put16be<8>(reply, statusW2(s, now));
        wire::put16be<10>(reply, s.imageSource);
        queueBulkReply(s, reply);
      }
      break;
    case p::kCmdParameterMode: s.parameterMode = value == 1; break;
    default: break;
  }
}

// Undoes the code shift of one range of firmware ids, upper bound excluded. Adding 256 keeps the
// difference from going negative: with a shift of 3, a sent 1 becomes 254.
std::uint8_t understoodCode(std::uint32_t firmwareId, std::uint8_t sent) {
  if (firmwareId >= p::kCommandShiftFrom && firmwareId < p::kCommandShiftTo) {
    return static_cast<std::uint8_t>((sent + 256 - p::kCommandShift) % 256);
  }
  return sent;
}

}  // namespace

// Replaces whatever is left of an earlier reply instead of appending to it. The caller holds the
// state's mutex.
void queueBulkReply(LumivaneState& s, std::span<const std::uint8_t> reply) {
  s.bulkPending.assign(reply.begin(), reply.end());
}

void installCommands(Controller& c, std::shared_ptr<LumivaneState> state) {
  const std::uint8_t codes[] = {p::kCmdStartTouch, p::kCmdStopTouch,    p::kCmdCalibrate,
                                p::kCmdDebugStream, p::kCmdFlashMode,   p::kCmdSoftReset,
                                p::kCmdImageSource, p::kCmdStatusRequest, p::kCmdParameterMode};
  // A plain pointer is enough, as the controller itself stores the handlers that use it.
  Controller* controller = &c;
  for (std::uint8_t code : codes) {
    c.addVendorCommandHandler(code, [controller, state](std::span<const std::uint8_t> payload) {
      std::lock_guard lock(state->mutex);
      // Tested at each call, not at installation, so a later change of type letter takes effect.
      if (state->typeLetter != 'S') return false;
      const auto code = wire::get16(payload, 0);
      const auto value = wire::get32(payload, 2);
      if (!code || !value) return false;
      runCommand(*controller, state, static_cast<std::uint8_t>(*code),
                 static_cast<std::uint16_t>(*value), false);
      return true;
    });
  }

  auto output = [controller, state](int iface, std::span<const std::uint8_t> r) {
    std::lock_guard lock(state->mutex);
    if (iface != 0 || r.size() < p::kCommandReportLength || state->typeLetter == 'S') return false;
    const std::uint32_t fw = state->identity.firmwareId;
    // The upper half of the firmware id decides which of the two report ids is accepted; the other
    // is refused.
    const std::uint8_t expectedId =
        (fw / 0x10000) >= p::kCommandReportF1From ? p::kReportCommandNew : p::kReportCommandOld;
    const auto value = wire::get16(r, 4);
    if (r[0] != expectedId || !value) return false;
    runCommand(*controller, state, understoodCode(fw, r[2]), *value, true);
    return true;
  };
  c.addOutputHandler(p::kReportCommandOld, output);
  c.addOutputHandler(p::kReportCommandNew, output);

  // Status report: the controller lays W1 over the report id byte, so only W1's
  // high byte reaches the station.
  c.addFeatureHandler(p::kReportStatus, {[state](int iface, std::span<std::uint8_t> r) {
                                           if (iface != 0) return false;
                                           std::lock_guard lock(state->mutex);
                                           const auto now = platform::clock().now();
                                           return wire::put8(r, 1, static_cast<std::uint8_t>(statusW1(*state) >> 8)) &&
                                                  wire::put16(r, 2, statusW2(*state, now)) &&
                                                  wire::put16(r, 4, state->w3) && wire::put16(r, 6, state->w4);
                                         },
                                         nullptr});

  for (const auto& bulk : p::kBulkReports) {
    Controller::FeatureHandler h;
    h.get = [state, bulk](int iface, std::span<std::uint8_t> r) {
      std::lock_guard lock(state->mutex);
      if (iface != 0 || state->protocol != 2 || r.size() < bulk.length) return false;
      const std::size_t room = bulk.length - p::kBulkHeader;
      std::size_t n = 0;
      while (n < room && !state->bulkPending.empty()) {
        r[p::kBulkHeader + n++] = state->bulkPending.front();
        state->bulkPending.pop_front();
      }
      // Counts what remains after this read: with room for 60, a reply of 100 bytes reports 40,
      // then 0. An empty queue still succeeds, with 0.
      return wire::put16be(r, 1, static_cast<std::uint16_t>(state->bulkPending.size()));
    };
    if (bulk.id == p::kFrameRequest[0]) {
      h.set = [state](int iface, std::span<const std::uint8_t> r) {
        std::lock_guard lock(state->mutex);
        if (iface != 0 || state->protocol != 2 || r.size() < p::kFrameRequest.size()) return false;
        for (std::size_t i = 0; i < p::kFrameRequest.size(); ++i) {
          // The request must match byte for byte; bytes after it are not looked at.
          if (r[i] != p::kFrameRequest[i]) return false;
        }
        queueBulkReply(*state, protocol2FrameReply(*state));
        return true;
      };
    }
    c.addFeatureHandler(bulk.id, std::move(h));
  }
}

}  // namespace sim
