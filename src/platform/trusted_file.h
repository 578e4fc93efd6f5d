#pragma once
// What the station runs or takes its settings from (keys.ini, config.ini, the
// controller configuration files, the tools it starts, the program files and the
// files they hand to a tool) must be the station's own:
// owned by the station's user or root and writable by nobody else, so that no other
// account can make the station run its code or take its settings. A symbolic link
// is followed only when the link, too, belongs to the station's user or root (who
// owns a link decides where it leads) and what it leads to passes the same rule;
// every link on the way counts, in the chain the name starts and in its folders.
// Every refusal names the file and why, never what the file holds.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Why a file of `owner` and `mode` (as stat gives them) may not serve a station that
// runs as `stationUser`; empty when it may. `what` opens the message ("keys file").
std::string judgeFileOwnership(std::string_view what, const std::filesystem::path& file,
                               std::uint32_t owner, std::uint32_t mode, std::uint32_t stationUser);

struct TrustedFileText {
  std::string text;   // the whole content, when it was read
  bool missing = false;  // nothing of that name (error says so too)
  std::string error;  // why it was not read: missing, refused, unreadable, too large
  std::uint32_t mode = 0;  // the mode of the plain file found, refused or not; 0 when none
};

// Reads `file` whole through one descriptor, so that the owner and mode judged are
// those of the text read; at most `maxBytes`. A FIFO or device in its place is
// refused without waiting on it. What was read is wiped when the read fails on the
// way, and the read buffer always, so that a file of secrets leaves no stray copy.
TrustedFileText readTrustedFile(std::string_view what, const std::filesystem::path& file,
                                std::size_t maxBytes);

// "0640": the permission bits of `mode` as chmod takes them.
std::string modeText(std::uint32_t mode);

// Why the program `file` may not be started by the station; empty when it may.
std::string refuseUntrustedProgram(std::string_view what, const std::filesystem::path& file);

// Why `file`, which the station hands to a tool it starts (the Obx file of an image
// update), may not serve; empty when it may. A tool such as an interpreter runs
// whatever it is given, so the file obeys the rule of a program.
std::string refuseUntrustedFile(std::string_view what, const std::filesystem::path& file);

}  // namespace platform
