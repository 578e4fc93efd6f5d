// The station's command line: up to five strings, what they switch on, and the
// program file they name. The ids are taken only as a pair of hexadecimal texts,
// and the program named always lies where its argument says.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/paths.h"
#include "ui/core/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace LumivaneGUI;
  fuzz::Input input(data, size);
  std::vector<std::string> arguments;
  // Gives 0 to 7 arguments, so that command lines with none and with more than the window takes
  // are both reached.
  const std::size_t count = input.byte() % 8;
  for (std::size_t i = 0; i < count; ++i) arguments.emplace_back(input.piece());

  const CommandArguments window = windowArguments(arguments);
  // An empty or overlong command line is ignored as a whole: no argument of it may survive, not
  // even the first ones that would fit.
  if (arguments.empty() || arguments.size() > window.size()) {
    for (const auto& a : window) fuzz::check(a.empty(), "an ignored command line left an argument");
  } else {
    for (std::size_t i = 0; i < window.size(); ++i) {
      fuzz::check(window[i] == (i < arguments.size() ? arguments[i] : std::string()),
                  "an argument moved to another place");
    }
  }

  const CommandLine line = parseCommandLine(window);
  fuzz::check(line.runBatchFile == !window[0].empty(), "batch mode without a program argument");
  fuzz::check(!(line.vidPid && line.idsRefused), "ids both taken and refused");
  // The ids are compared with a fresh reading of arguments 3 and 4, so swapped or half-taken ids
  // are caught as well.
  if (line.vidPid) {
    fuzz::check(parseCommandLineHex(window[3]) == line.vid &&
                    parseCommandLineHex(window[4]) == line.pid,
                "ids taken that the arguments do not give");
  } else {
    fuzz::check(line.vid == 0 && line.pid == 0, "ids kept from a refused pair");
  }

  const std::string folder = "/station";
  const std::string path = programFilePath(window[0], folder);
  const std::string name = platform::fromWindowsName(window[0]);
  // The length is tested first because size() - 4 would wrap around on a shorter path.
  fuzz::check(path.size() >= 4 && path.compare(path.size() - 4, 4, ".enc") == 0,
              "the program path does not name the DES form: " + path);
  // Only a name that has no slash after the mapping must lie in the station folder. The comparison
  // includes the slash behind the folder, so "/stationx.enc" would not pass as lying inside it.
  if (!window[0].empty() && name.find('/') == std::string::npos) {
    fuzz::check(path == ".enc" || path.compare(0, folder.size() + 1, folder + "/") == 0,
                "a program without a folder does not lie in the station folder: " + path);
  }
  return 0;
}
