#pragma once
// The in-memory form of one parameter file: its header texts, the identification
// entries reached by random access and the parameter-table entries, each in file
// order and with the file's own names, and the SHA-1 digest of the file as stored.
// A value type: copying an image copies all its entries.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testprogram {

struct XXMLHEAD {
  std::string FirmwareName;
  std::string MoreInfo;
  std::string Hash;
  std::string AuthenticationHash;

  friend bool operator==(const XXMLHEAD&, const XXMLHEAD&) = default;
};

// One identification entry.
struct XXMLRANDOM {
  std::string Group;
  std::string SubGroup;
  std::string Name;
  std::string Description;
  std::string UIType;
  std::string Address;
  std::string Data;  // at most kMaxDataLength characters
  std::string NbBytes;
  std::string Protect;
  std::string DisplayName;

  friend bool operator==(const XXMLRANDOM&, const XXMLRANDOM&) = default;
};

// One parameter-table entry.
struct XXMLPARAMS {
  std::string Group;
  std::string SubGroup;
  std::string Name;
  std::string Description;
  std::string UIType;
  std::string Chip;
  std::string Address;
  std::string Data;  // at most kMaxDataLength characters
  std::string NbBytes;
  std::string LowLimit;
  std::string HighLimit;
  std::string Protect;
  std::string DisplayName;
  std::string AsHexa;
  std::string UID;

  friend bool operator==(const XXMLPARAMS&, const XXMLPARAMS&) = default;
};

struct XXMLSTRUCT {
  XXMLHEAD header;
  std::int32_t randomCount = 0;
  std::vector<XXMLRANDOM> random;
  std::int32_t parameterCount = 0;
  std::vector<XXMLPARAMS> params;
  // Bytes 0 to 19: SHA-1 of the file as stored; the rest zero.
  std::array<std::uint8_t, 64> digest{};

  friend bool operator==(const XXMLSTRUCT&, const XXMLSTRUCT&) = default;
};

// The value field holds 1023 characters and its terminating zero; a longer value
// text is refused when a file is read rather than cut.
inline constexpr std::size_t kMaxDataLength = 1023;

// Identification groups that no reader takes and no writer writes ("interfaces",
// "general", "tcop", in any letter case).
bool isIgnoredRandomGroup(std::string_view group);

}  // namespace testprogram
