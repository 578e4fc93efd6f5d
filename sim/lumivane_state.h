#pragma once
// What the simulated controller's firmware keeps between reports: its
// identity, its command and status state, the pending bulk reply and the
// panel it measures. The report handlers of identity.cpp, commands.cpp,
// frames.cpp and touch_script.cpp share one of these per controller.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "sim/panel_model.h"

namespace sim {

struct FlashSide;
struct LibrarySide;
struct ParameterStore;

// Packs bytes little-endian into UTF-16 code units, as a descriptor that
// carries raw bytes does.
inline std::u16string packedBytes(std::string_view bytes) {
  std::u16string units;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto low = static_cast<unsigned char>(bytes[i]);
    const auto high = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
    units.push_back(static_cast<char16_t>(low | (high << 8)));
  }
  return units;
}

struct Identity {
  std::uint32_t firmwareId = 0x13302178;
  std::uint32_t hardwareId = 0x00A10B02;
  std::uint32_t serialNo = 0x00012345;
  std::uint8_t nTouchesMax = 10;
  std::uint8_t nTouchPerReport = 10;
  std::uint8_t nBytesTouch = 5;
  std::uint16_t revisionId = 0x0203;
  std::uint16_t buildNo = 0x0042;
  bool revisionCheckMatches = true;  // type S: NOT(bytes 15-16) equals the revision
  std::uint16_t svnRevision = 0;     // other families: the revision field of 0xF2
  // Platform identifier in indexed string 128; nothing = the string is unreadable.
  std::optional<std::uint16_t> platformString = 0x3301;
  std::uint16_t platformInFlash = 0x3301;  // serial-flash bytes 24-25
  bool longLayout = false;                 // feature report 4 at feature length 270
  std::u16string string129 = u"LVS-129";
  // The chip's name, which the firmware stores as raw bytes two to a code unit
  // of the string descriptor (the station reads the answer byte by byte).
  std::u16string string130 = packedBytes("RQX4411S-B2");
};

struct CommandRecord {
  std::uint8_t code = 0;  // as the firmware understood it
  std::uint16_t value = 0;
  bool outputReport = false;  // false: vendor command
};

struct LumivaneState {
  mutable std::mutex mutex;
  Identity identity;
  char typeLetter = 'S';
  int protocol = 1;
  std::uint16_t vendorInputLength = 65;

  // Commands and status.
  bool touchProcessing = false;
  bool debugStream = false;
  bool flashMode = false;
  bool parameterMode = false;
  std::uint16_t imageSource = 0;
  std::uint8_t resetCounter = 0;
  platform::Duration calibrationTime = std::chrono::seconds(2);
  platform::TimePoint calibrationEnd{0};
  bool calibrationStuck = false;  // a calibration that never ends
  std::uint16_t w1High = 0x10;    // bits 8-15 of W1 (bit 12: algorithm enabled)
  std::uint16_t w3 = 0;
  std::uint16_t w4 = 0;
  std::vector<CommandRecord> commands;
  // A soft reset (command 9 with its value) restarts the controller; the
  // flash side, which decides how it comes back, sets this.
  std::function<void()> onSoftReset;
  // The station let the controller go (the stop command of its disconnection).
  std::function<void()> onRelease;

  // Protocol-2 bulk reply still to be read.
  std::deque<std::uint8_t> bulkPending;

  // Frames.
  PanelModel panel{PanelKind::Good, 48, 32};
  std::uint32_t framesServed = 0;
  std::uint32_t lastFrameNumber = 0;
  // Vendor stream layout above 3072 nodes ("USB_DBG_CFG"): bit 4 window mode,
  // bits 0-3 the byte-mode shift; and the sensing window of window mode.
  std::int32_t streamLayout = 0;
  std::uint16_t firstCS = 0, lastCS = 0, firstCD = 0, lastCD = 0;

  // The controller's one serial flash and one parameter store, once installed:
  // installing a module again hands back the same one.
  std::shared_ptr<FlashSide> flashSide;
  std::shared_ptr<ParameterStore> parameterStore;
  std::shared_ptr<LibrarySide> library;

  bool calibrating(platform::TimePoint now) const {
    return calibrationStuck || now < calibrationEnd;
  }
};

}  // namespace sim
