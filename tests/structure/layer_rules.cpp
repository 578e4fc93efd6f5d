#include "structure/layer_rules.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <regex>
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
constexpr std::array kLayers{
    Layer{"src/platform/", 0},
    Layer{"src/device/", 1},
    Layer{"sim/", kSimRank},
    Layer{"src/engine/core/", 2},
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
    // The longest folder wins: engine/core lies inside engine's folder name.
    if (relative.starts_with(layer.folder) && (!found || layer.folder.size() > found->folder.size()))
      found = layer;
  }
  return found;
}

bool isSim(const Layer& layer) { return layer.folder == "sim/"; }
bool isApp(const Layer& layer) { return layer.folder == "src/app/"; }

bool mayInclude(const Layer& from, const Layer& to) {
  if (isSim(to)) return isSim(from) || isApp(from);
  if (isSim(from)) return to.rank <= kSimRank;
  return to.rank <= from.rank;
}

// Where a quoted include lands: beside src/ first, then beside the root.
std::optional<std::string> resolve(const fs::path& root, const std::string& name) {
  for (const fs::path& base : {root / "src", root}) {
    if (fs::exists(base / name)) return fs::relative(base / name, root).generic_string();
  }
  return std::nullopt;
}

bool isHidrawBackend(std::string_view relative) {
  return relative.starts_with("src/platform/hid/hidraw_");
}

std::string withoutLineComment(const std::string& line) {
  const auto at = line.find("//");
  return at == std::string::npos ? line : line.substr(0, at);
}

void checkFile(const fs::path& root, const fs::path& file, std::vector<std::string>& out) {
  static const std::regex quotedInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  static const std::regex systemCall(R"((^|[^A-Za-z0-9_])ioctl\s*\(|<sys/ioctl\.h>)");
  const std::string relative = fs::relative(file, root).generic_string();
  const std::optional<Layer> from = layerOf(relative);
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = relative + ":" + std::to_string(number) + ": ";
    const std::string code = withoutLineComment(line);
    if (!isHidrawBackend(relative) && std::regex_search(code, systemCall))
      out.push_back(where + "ioctl outside the hidraw backend");
    std::smatch match;
    if (!from || !std::regex_search(code, match, quotedInclude)) continue;
    const std::string name = match[1];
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
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const auto extension = entry.path().extension();
      if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) checkFile(root, file, out);
  return out;
}

}  // namespace structure
