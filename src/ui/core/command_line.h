#pragma once
// The station's command line: up to five strings (program file, two option words,
// vendor id, product id) and what they switch on.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace LumivaneGUI {

using CommandArguments = std::array<std::string, 5>;

// The five strings the window gets: one to five arguments in order with the missing
// ones empty; none or more than five give five empty strings.
CommandArguments windowArguments(std::span<const std::string> arguments);

struct CommandLine {
  std::string programFile;  // position 1
  bool runBatchFile = false;  // the program-file argument is not empty
  bool noStop = false;        // "NOSTOP" in position 2 or 3
  bool debug = false;         // "DEBUG" in position 2 or 3
  bool msg = false;           // "MSG" in position 2 or 3
  bool vidPid = false;        // both ids given and both hexadecimal
  std::uint32_t vid = 0;
  std::uint32_t pid = 0;
  // Both ids were given but one of them is not hexadecimal; the pair is ignored.
  bool idsRefused = false;
};

CommandLine parseCommandLine(const CommandArguments& arguments);

// Hexadecimal digits without prefix, blanks before and after allowed; nullopt for
// anything else (also for an empty text or a value beyond 32 bits).
std::optional<std::uint32_t> parseCommandLineHex(std::string_view text);

inline constexpr std::string_view kWorkingProgramFile = "stavlo_config.lvcf.enc";

// The name of the working program's DES form (the ".enc" name): the program file
// argument, in the program folder when it names no folder, reduced to its plain
// name and followed by ".enc". The password form read is this name followed by "p".
// An argument without a program-file extension gives ".enc", which names nothing.
std::string programFilePath(std::string_view programArgument,
                            const std::filesystem::path& programFolder);

// Exit code of the process: 0 after an interactive start, 1 after every batch start.
inline int exitCodeFor(bool runBatchFile) { return runBatchFile ? 1 : 0; }

}  // namespace LumivaneGUI
