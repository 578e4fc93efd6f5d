#pragma once
// One section of a firmware image as the programmer and the firmware item see it.

#include <cstdint>

namespace flash {

struct FwSection {
  // Type 255 stands for the whole image of a file that carries no section table.
  static constexpr std::uint8_t kWholeImage = 255;

  std::uint8_t Type = 0;
  std::uint32_t Address = 0;
  bool Checked = false;  // takes part in programming and verification
  std::uint32_t SizeInBytes = 0;
  std::uint16_t ChecksumFromFile = 0;
  std::uint16_t ChecksumFromDevice = 0;
};

}  // namespace flash
