/*
 * Turns the start arguments into settings. windowArguments pads them to five strings, and
 * parseCommandLine reads those by position, using parseCommandLineHex for the two ids.
 * programFilePath works apart from them and builds the enciphered file's path from a program name.
 */
#include "ui/core/command_line.h"

#include <algorithm>

#include "platform/paths.h"
#include "ui/core/program_file_scrambling.h"

namespace LumivaneGUI {

CommandArguments windowArguments(std::span<const std::string> arguments) {
  CommandArguments out;
  if (arguments.empty() || arguments.size() > out.size()) return out;
  std::copy(arguments.begin(), arguments.end(), out.begin());
  return out;
}

std::optional<std::uint32_t> parseCommandLineHex(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // Eight digits fill 32 bits, so the loop below cannot overflow. Leading zeros count too:
  // 000000001 is refused.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

CommandLine parseCommandLine(const CommandArguments& arguments) {
  CommandLine line;
  line.programFile = arguments[0];
  line.runBatchFile = !arguments[0].empty();
  // A single id is ignored without setting idsRefused. With 1FF7 and xyz the flag is set and both
  // ids stay 0.
  if (!arguments[3].empty() && !arguments[4].empty()) {
    const auto vid = parseCommandLineHex(arguments[3]);
    const auto pid = parseCommandLineHex(arguments[4]);
    if (vid && pid) {
      line.vid = *vid;
      line.pid = *pid;
      line.vidPid = true;
    } else {
      line.idsRefused = true;
    }
  }
  // Both positions are treated alike, so the order of the words is free; the match is
  // case-sensitive and unknown words are skipped.
  for (const std::string& word : {arguments[1], arguments[2]}) {
    if (word == "NOSTOP") line.noStop = true;
    if (word == "DEBUG") line.debug = true;
    if (word == "MSG") line.msg = true;
  }
  return line;
}

std::string programFilePath(std::string_view programArgument,
                            const std::filesystem::path& programFolder) {
  const std::string folder = programFolder.string();
  // The working file's name already ends in .enc, so it must return before the suffix is added
  // below.
  if (programArgument.empty()) return folder + "/" + std::string(kWorkingProgramFile);
  // Program files made on Windows name their folders with '\'; a name that names
  // no folder at all lies in the program folder.
  const std::string name = platform::fromWindowsName(programArgument);
  const std::string located =
      name.find('/') == std::string::npos ? folder + "/" + name : name;
  return Dec_fileName(located) + ".enc";
}

}  // namespace LumivaneGUI
