#include "sim/touch_script.h"

#include <algorithm>
#include <array>

#include "device/hid/wire_bytes.h"

namespace sim {

namespace wire = UsbHid::wire;

std::vector<std::uint8_t> encodeTouch62(std::span<const ScriptedContact> contacts) {
  std::array<std::uint8_t, 62> r{};
  r[0] = 1;
  const std::size_t n = std::min<std::size_t>(contacts.size(), 10);
  // Ten 6-byte contacts from byte 1 end before the count at byte 61.
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t at = 1 + 6 * k;
    r[at] = contacts[k].tip ? 0x10 : 0x00;
    r[at + 1] = contacts[k].id;
    r[at + 2] = static_cast<std::uint8_t>(contacts[k].x);
    r[at + 3] = static_cast<std::uint8_t>(contacts[k].x >> 8);
    r[at + 4] = static_cast<std::uint8_t>(contacts[k].y);
    r[at + 5] = static_cast<std::uint8_t>(contacts[k].y >> 8);
  }
  r[61] = static_cast<std::uint8_t>(n);
  return {r.begin(), r.end()};
}

std::vector<std::vector<std::uint8_t>> encodeGenericReports(std::span<const ScriptedContact> contacts,
                                                            std::uint8_t perReport,
                                                            std::uint8_t bytesTouch,
                                                            std::uint16_t timeStamp,
                                                            std::size_t length) {
  std::vector<std::vector<std::uint8_t>> reports;
  if (perReport == 0) return reports;
  std::size_t next = 0;
  do {
    std::vector<std::uint8_t> r(length, 0);
    r[0] = 1;
    for (std::size_t k = 0; k < perReport && next < contacts.size(); ++k, ++next) {
      const auto& c = contacts[next];
      const std::size_t at = 1 + 5 * k;
      if (!wire::put8(r, at, static_cast<std::uint8_t>((c.id << 3) | (c.tip ? 1 : 0))) ||
          !wire::put16(r, at + 1, static_cast<std::uint16_t>(c.x & 0x7FFF)) ||
          !wire::put16(r, at + 3, static_cast<std::uint16_t>(c.y & 0x7FFF)))
        return {};
    }
    if (!wire::put16(r, static_cast<std::size_t>(perReport) * bytesTouch + 1, timeStamp) ||
        !wire::put8(r, 5 * static_cast<std::size_t>(perReport) + 3,
                    reports.empty() ? static_cast<std::uint8_t>(contacts.size()) : 0))
      return {};
    reports.push_back(std::move(r));
  } while (next < contacts.size());
  return reports;
}

void playTouchScript(Controller& controller, std::shared_ptr<LumivaneState> state,
                     std::uint16_t inputLength, std::vector<TouchFrame> script) {
  auto& clock = platform::clock();
  const auto start = clock.now();
  Controller* c = &controller;
  for (auto& frame : script) {
    // The stamp is the frame's offset in milliseconds cut to 16 bits, so it starts again from 0 at
    // 65536 ms.
    clock.callAt(start + frame.at, [c, state, inputLength, contacts = std::move(frame.contacts),
                                    stamp = static_cast<std::uint16_t>(
                                        std::chrono::duration_cast<std::chrono::milliseconds>(frame.at).count())] {
      if (inputLength == 62) {
        c->pushInput(0, encodeTouch62(contacts));
        return;
      }
      std::uint8_t perReport = 10;
      std::uint8_t bytesTouch = 5;
      {
        // The layout is read when the frame plays, not when it is scheduled, and the lock is
        // released before any report is pushed.
        std::lock_guard lock(state->mutex);
        perReport = state->identity.nTouchPerReport;
        bytesTouch = state->identity.nBytesTouch;
      }
      for (auto& r : encodeGenericReports(contacts, perReport, bytesTouch, stamp, inputLength)) {
        c->pushInput(0, std::move(r));
      }
    });
  }
}

}  // namespace sim
