/*
 * Checks a source tree by its text alone against a ranked table of folders. layerViolations
 * gathers the .cpp and .h files below src/ and sim/, and checkFile walks each one line by line:
 * the line comment is cut off, the rest is searched for ioctl, and a quoted include is resolved to
 * a file on disk whose layer is compared with that of the including file. Findings are appended to
 * one vector handed down by reference. No preprocessor runs, so an include under a false #if
 * counts like any other.
 */
#include "structure/layer_rules.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <string_view>

namespace structure {
namespace {

namespace fs = std::filesystem;

struct Layer {
  std::string_view folder;  // below the tree's root
  int rank;
};

// Lowest first. The simulated controller stands on the device layer beside the
// engine: only the application, which chooses the host, may reach it.
constexpr int kSimRank = 1;
// The closing slash of each folder matters: without it "src/engine" would also match
// "src/engine_core/". A file directly in src/engine/ belongs to no layer. layerOf gives the same
// answer in whatever order the entries stand; mayInclude goes by the ranks.
constexpr std::array kLayers{
    Layer{"src/platform/", 0},
    Layer{"src/device/", 1},
    Layer{"sim/", kSimRank},
    Layer{"src/engine_core/", 2},
    Layer{"src/panel/", 3},
    Layer{"src/engine/parameter_files/", 4},
    Layer{"src/engine/items/", 5},
    Layer{"src/engine/program/", 6},
    Layer{"src/engine/run/", 7},
    Layer{"src/ui/core/", 8},
    Layer{"src/ui/widgets/", 9},
    Layer{"src/app/", 10},
};

std::optional<Layer> layerOf(std::string_view relative) {
  std::optional<Layer> found;
  for (const Layer& layer : kLayers) {
    // The longest folder wins: a sub-folder of a layer may be a layer of its own.
    if (relative.starts_with(layer.folder) && (!found || layer.folder.size() > found->folder.size()))
      found = layer;
  }
  return found;
}

bool isSim(const Layer& layer) { return layer.folder == "sim/"; }
bool isApp(const Layer& layer) { return layer.folder == "src/app/"; }

bool mayInclude(const Layer& from, const Layer& to) {
  // Ranks alone cannot guard the simulator: at rank 1 it would be open to the panel (3) and, by
  // equality, to the device layer (1). So this test comes before any comparison.
  if (isSim(to)) return isSim(from) || isApp(from);
  if (isSim(from)) return to.rank <= kSimRank;
  return to.rank <= from.rank;
}

// Where a quoted include lands: beside src/ first, then beside the root.
std::optional<std::string> resolve(const fs::path& root, const std::string& name) {
  for (const fs::path& base : {root / "src", root}) {
    // fs::relative also folds ".." away, so layerOf sees where the file really is.
    // "engine/run/run_rules.h" gives "src/engine/run/run_rules.h", while "sim/host.h" is found on
    // the second try and keeps its name.
    if (fs::exists(base / name)) return fs::relative(base / name, root).generic_string();
  }
  return std::nullopt;
}

bool isHidrawBackend(std::string_view relative) {
  return relative.starts_with("src/platform/hid/hidraw_");
}

bool isIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string_view skipBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The name of a quoted include on this line, if it is one.
std::optional<std::string> quotedInclude(std::string_view line) {
  line = skipBlanks(line);
  if (!line.starts_with('#')) return std::nullopt;
  line = skipBlanks(line.substr(1));
  if (!line.starts_with("include")) return std::nullopt;
  // 7 is the length of "include". For include_next the rest begins with '_', so the quote test
  // below turns it away, as it does an include in angle brackets.
  line = skipBlanks(line.substr(7));
  if (!line.starts_with('"')) return std::nullopt;
  const auto end = line.find('"', 1);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(1, end - 1));
}

// A call of ioctl, or its header, on this line.
bool makesIoctl(std::string_view code) {
  if (code.find("<sys/ioctl.h>") != std::string_view::npos) return true;
  for (auto at = code.find("ioctl"); at != std::string_view::npos; at = code.find("ioctl", at + 1)) {
    // A longer name that ends in ioctl, such as my_ioctl(, is passed over, but ::ioctl( counts
    // because a colon is no identifier character.
    if (at > 0 && isIdentifierChar(code[at - 1])) continue;
    if (skipBlanks(code.substr(at + 5)).starts_with('(')) return true;
  }
  return false;
}

std::string withoutLineComment(const std::string& line) {
  const auto at = line.find("//");
  return at == std::string::npos ? line : line.substr(0, at);
}

void checkFile(const fs::path& root, const fs::path& file, std::vector<std::string>& out) {
  const std::string relative = fs::relative(file, root).generic_string();
  const std::optional<Layer> from = layerOf(relative);
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = relative + ":" + std::to_string(number) + ": ";
    const std::string code = withoutLineComment(line);
    if (!isHidrawBackend(relative) && makesIoctl(code)) out.push_back(where + "ioctl outside the hidraw backend");
    const std::optional<std::string> included = quotedInclude(code);
    // A file in no layer has its includes left alone; the ioctl test above has already covered it.
    if (!from || !included) continue;
    const std::string& name = *included;
    const std::optional<std::string> target = resolve(root, name);
    if (!target) continue;  // beside the file, or made by the build
    const std::optional<Layer> to = layerOf(*target);
    if (!to) {
      out.push_back(where + "includes \"" + name + "\", which is in no layer");
    } else if (!mayInclude(*from, *to)) {
      out.push_back(where + std::string(from->folder) + " includes \"" + name + "\" of " +
                    std::string(to->folder) + ", a layer above its own");
    }
  }
}

}  // namespace

std::vector<std::string> layerViolations(const fs::path& root) {
  std::vector<std::string> out;
  std::vector<fs::path> files;
  for (const char* top : {"src", "sim"}) {
    // recursive_directory_iterator throws on a missing folder, and a tree may have only one of the
    // two.
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const auto extension = entry.path().extension();
      if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) files.push_back(entry.path());
    }
  }
  // Directory order is unspecified; sorting gives the findings the same order on every run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) checkFile(root, file, out);
  return out;
}

}  // namespace structure
