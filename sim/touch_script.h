#pragma once
// Touch input reports of the simulated controller: encoders for the report
// forms and a timeline of contacts played on the clock.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/clock.h"
#include "sim/controller.h"
#include "sim/lumivane_state.h"

namespace sim {

struct ScriptedContact {
  std::uint8_t id = 1;  // 1..31
  std::uint16_t x = 0;  // raw, 0..32767 in the generic form
  std::uint16_t y = 0;
  bool tip = true;
};

// Fixed form: ten 6-byte contacts and the count at byte 61 (type S takes the
// tip switch from status bit 4).
std::vector<std::uint8_t> encodeTouch62(std::span<const ScriptedContact> contacts);

// Generic form: as many reports as the contacts need, perReport contacts of 5
// bytes each; the first carries the count, the others count 0 (continuation).
// None when the layout reaches past `length`: a controller of that geometry
// has no report to send.
std::vector<std::vector<std::uint8_t>> encodeGenericReports(std::span<const ScriptedContact> contacts,
                                                            std::uint8_t perReport,
                                                            std::uint8_t bytesTouch,
                                                            std::uint16_t timeStamp,
                                                            std::size_t length);

struct TouchFrame {
  platform::Duration at{0};  // from the start of the script
  std::vector<ScriptedContact> contacts;
};

// Pushes each frame's reports on the touch interface when the clock reaches it,
// in the form the controller's profile uses (62-byte length: fixed form).
void playTouchScript(Controller& controller, std::shared_ptr<LumivaneState> state,
                     std::uint16_t inputLength, std::vector<TouchFrame> script);

}  // namespace sim
