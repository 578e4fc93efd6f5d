#pragma once
// The texts of the main window's identity panel.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace LumivaneGUI {

// "F/W ID : " and the firmware text; for a firmware text beginning with "S" also
// " R<revision>" and "-B<build>" when those numbers are above 0.
std::string modelText(std::string_view firmwareText, std::uint16_t revision,
                      std::uint16_t build);
// "DUT (VID=0x29BD, PID=0x4101) is connected !"
std::string connectedStatusText(std::uint32_t vid, std::uint32_t pid);
// The MCU text from indexed string 130: the bytes up to the first "-" or 0xFF,
// each taken as one character; "RQX441X" when the string could not be read.
std::string mcuText(std::optional<std::span<const std::uint8_t>> indexedString);
inline constexpr std::string_view kDefaultMcuText = "RQX441X";
// Upper-case hexadecimal with at least four digits.
std::string xmlsIdText(std::int64_t value);
// Eight upper-case hexadecimal digits.
std::string hardwareIdText(std::uint32_t value);

// Texts of the status line by updateModelStatus(n), n = 0, 1, 2.
std::string_view modelStatusText(int n);

// What the status line shows in front of every text while the station runs on the
// simulated controller, so that no operator takes its verdict for a panel's.
inline constexpr std::string_view kSimulatedMarker = "[Simulated controller] ";
// The trace line at start-up on the simulated controller.
inline constexpr std::string_view kSimulatedTraceText =
    "The controller is simulated (LUMIVANE_HID): no real panel is tested.";
// `text` as the status line shows it.
std::string statusLineText(std::string_view text, bool simulated);

}  // namespace LumivaneGUI
