#pragma once
// The controller's status words and how they map to the Status_ flags.

#include <cstdint>
#include <optional>
#include <span>

namespace lv_device {

class LumivaneDevice;

struct StatusWords {
  std::uint16_t w1 = 0;
  std::uint16_t w2 = 0;
  std::uint16_t w3 = 0;
  std::uint16_t w4 = 0;
  std::uint16_t imgSource = 0;
  bool hasImgSource = false;  // protocol 2 only
};

// Whether the fourth word (power-on palm) is meaningful for this firmware and
// "LVS_CFG" value.
bool powerOnPalmRule(std::uint32_t firmwareId, std::int64_t lvsCfg);

// Protocol 1: feature report 0xF0 as it stands, byte 0 being the report id.
// The controller lays W1 over the id byte, so W1's low byte always reads 0xF0:
// bits 1 and 3 (soft reset, parameter mode) can never read set and bits 4 to 7
// (flash mode, firmware, parameter flash and reference image updates) never
// clear on this path. Nothing when the report is too short for the four words.
std::optional<StatusWords> statusWordsFromFeature(std::span<const std::uint8_t> report);

// Protocol 2: the bulk reply to command 0x9F value 5; nothing when it is shorter
// than 12 bytes or lacks the status selector in byte 1.
std::optional<StatusWords> statusWordsFromBulk(std::span<const std::uint8_t> reply);

// Writes W1 to W3 (and W4 when `decodeW4`) into the device's flags.
void applyStatusWords(LumivaneDevice& device, const StatusWords& words, bool decodeW4);

}  // namespace lv_device
