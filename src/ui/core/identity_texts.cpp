/*
 * Builds the identity panel's texts from raw numbers and bytes; each function is a pure conversion
 * that shares no state with the others.
 */
#include "ui/core/identity_texts.h"

#include <cstdio>

namespace LumivaneGUI {

std::string modelText(std::string_view firmwareText, std::uint16_t revision,
                      std::uint16_t build) {
  std::string text = "F/W ID : " + std::string(firmwareText);
  if (!firmwareText.empty() && firmwareText.front() == 'S') {
    // Each suffix stands alone: revision 3 with build 12 gives " R3-B12", revision 0 with build 12
    // gives just "-B12".
    if (revision > 0) text += " R" + std::to_string(revision);
    if (build > 0) text += "-B" + std::to_string(build);
  }
  return text;
}

std::string connectedStatusText(std::uint32_t vid, std::uint32_t pid) {
  char text[80];
  // Only the low 16 bits are shown, so each number keeps to four digits.
  std::snprintf(text, sizeof text, "DUT (VID=0x%04X, PID=0x%04X) is connected !", vid & 0xFFFFu,
                pid & 0xFFFFu);
  return text;
}

std::string mcuText(std::optional<std::span<const std::uint8_t>> indexedString) {
  if (!indexedString) return std::string(kDefaultMcuText);
  std::string text;
  for (const std::uint8_t byte : *indexedString) {
    // The text ends at the first NUL as well: what follows is the string's padding.
    if (byte == '-' || byte == 0xFF || byte == 0) break;
    text.push_back(static_cast<char>(byte));
  }
  return text;
}

std::string xmlsIdText(std::int64_t value) {
  char text[32];
  // The narrowing to 32 bits comes first: -1 shows as FFFFFFFF, not as sixteen digits, and 0x1A as
  // 001A.
  std::snprintf(text, sizeof text, "%04llX",
                static_cast<unsigned long long>(static_cast<std::uint32_t>(value)));
  return text;
}

std::string hardwareIdText(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

std::string_view modelStatusText(int n) {
  switch (n) {
    case 0: return "Unload device !";
    case 1: return "Closing ...";
    case 2: return "Opening ...";
    default: return {};
  }
}

std::string statusLineText(std::string_view text, bool simulated) {
  return (simulated ? std::string(kSimulatedMarker) : std::string()) + std::string(text);
}

}  // namespace LumivaneGUI
