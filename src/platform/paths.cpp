#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "platform/name_walk.h"
#include "platform/system_calls.h"
#include "platform/trusted_file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::mutex& overrideMutex() {
  static std::mutex m;
  return m;
}

std::optional<fs::path>& programFolderOverride() {
  static std::optional<fs::path> folder;
  return folder;
}

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// Proves that `folder` (`what` names it in the errors) is ours alone: a real
// directory (not a symlink), owned by this user, with no access for group or others.
void proveOurs(const fs::path& folder, std::string_view what) {
  const std::string named = std::string(what) + " " + folder.string();
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    throw std::runtime_error("cannot inspect " + named + ": " + errnoText(errno));
  }
  if (S_ISLNK(st.st_mode)) {
    throw std::runtime_error(named + " is a symbolic link; refusing to use it");
  }
  if (!S_ISDIR(st.st_mode)) {
    throw std::runtime_error(named + " exists but is not a folder");
  }
  if (st.st_uid != ::geteuid()) {
    throw std::runtime_error(named + " belongs to another user; refusing to use it");
  }
  if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    throw std::runtime_error("cannot restrict " + named + " to its owner: " + errnoText(errno));
  }
}

// Makes `folder` if needed and proves it is ours alone.
void makeSafe(const fs::path& folder, std::string_view what) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot create " + std::string(what) + " " + folder.string() + ": " +
                             errnoText(errno));
  }
  proveOurs(folder, what);
}

fs::path homeFolder() {
  if (auto home = env("HOME"); home && fs::path(*home).is_absolute()) return *home;
  if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_dir != nullptr &&
                                                   fs::path(pw->pw_dir).is_absolute()) {
    return pw->pw_dir;
  }
  throw std::runtime_error("no home folder: HOME is not set and the user has no home entry");
}

// A relative folder is made absolute once, against the folder the station was
// started in, and kept: the station checks files in it from here and starts tools
// inside it, and both must mean the same place whatever the current folder is then.
fs::path absoluteStationFolder(const std::string& setting) {
  static std::mutex mutex;
  static std::string cachedSetting;
  static fs::path cachedFolder;
  std::lock_guard guard(mutex);
  if (cachedFolder.empty() || setting != cachedSetting) {
    std::error_code ec;
    fs::path folder = fs::absolute(setting, ec);
    if (ec) folder = fs::path(setting);
    cachedFolder = folder.lexically_normal();
    cachedSetting = setting;
  }
  return cachedFolder;
}

}  // namespace

fs::path programFolder() {
  {
    std::lock_guard guard(overrideMutex());
    if (programFolderOverride()) return *programFolderOverride();
  }
  if (auto dir = env("LUMIVANE_STATION_DIR")) return absoluteStationFolder(*dir);
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return fs::current_path();
  return exe.parent_path();
}

fs::path keptFolder() {
  const fs::path folder = programFolder() / std::string(kKeptFolderName);
  makeSafe(folder, "the folder of kept files");
  return folder;
}

std::string proveStationFolder(const fs::path& folder, std::uint32_t account) {
  const std::string station = "the station folder " + folder.string();
  const auto owner = [](std::uint32_t uid) { return "user " + std::to_string(uid); };
  const auto accountOrRoot = "not to the station's " + owner(account) + " or root";
  // A folder on the way that another account may change lets it move the station
  // folder away and put its own in the place; a sticky one lets nobody move what
  // is not theirs.
  const auto judgeOnTheWay = [&](const fs::path& path, const struct stat& st) -> std::string {
    const std::string named = "the folder " + path.string() + " on the way to " + station;
    if (st.st_uid != account && st.st_uid != 0) return named + " belongs to " + owner(st.st_uid) + ", " + accountOrRoot;
    if ((st.st_mode & S_IWOTH) != 0 && (st.st_mode & S_ISVTX) == 0)
      return named + " is refused: others may write it (mode " + modeText(st.st_mode) + ")";
    return {};
  };
  // Of the folders on the way that fail, the deepest is named: the one a HOME or
  // XDG_DATA_HOME names, rather than the home above it.
  std::string deepestRefusal;
  const NameWalk walk = walkName(folder, [&](const NameStep& step) -> std::string {
    if (S_ISLNK(step.status.st_mode)) {
      if (step.last) return station + " is a symbolic link; the station takes only a real folder";
      if (step.status.st_uid != account && step.status.st_uid != 0)
        return "the link " + step.path.string() + " on the way to " + station + " belongs to " +
               owner(step.status.st_uid) + ", " + accountOrRoot;
      return {};
    }
    if (!step.last) {
      if (std::string refusal = judgeOnTheWay(step.path, step.status); !refusal.empty())
        deepestRefusal = std::move(refusal);
    }
    return {};
  });
  if (!walk.refusal.empty()) return walk.refusal;
  if (!deepestRefusal.empty()) return deepestRefusal;
  if (!walk.error.empty()) return "cannot inspect " + station + ": " + walk.error;
  // What is missing is made in the deepest folder that is there, which the walk
  // judged as a folder on the way.
  fs::path made = walk.reached;
  if (!walk.missing.empty()) {
    for (const std::string& part : walk.missing) {
      made /= part;
      if (::mkdir(made.c_str(), 0700) != 0)
        return "cannot make " + station + ": " + made.string() + ": " + errnoText(errno);
    }
  }
  struct stat st {};
  if (::lstat(made.c_str(), &st) != 0) return "cannot inspect " + station + ": " + errnoText(errno);
  if (S_ISLNK(st.st_mode)) return station + " is a symbolic link; the station takes only a real folder";
  if (!S_ISDIR(st.st_mode)) return station + " is not a folder";
  if (st.st_uid != account)
    return station + " belongs to " + owner(st.st_uid) + ", not to the station's " + owner(account) +
           "; the station keeps its keys and programs only in a folder of its own";
  if ((st.st_mode & 07777) != 0700 && ::chmod(made.c_str(), 0700) != 0)
    return "cannot restrict " + station + " to its owner: " + errnoText(errno);
  return {};
}

fs::path documentsFolder() {
  fs::path folder;
  if (auto docs = env("XDG_DOCUMENTS_DIR"); docs && fs::path(*docs).is_absolute()) {
    folder = *docs;
  } else {
    folder = homeFolder() / "Documents";
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    throw std::runtime_error("cannot create the documents folder " + folder.string() + ": " +
                             ec.message());
  }
  return folder;
}

std::string fromWindowsName(std::string_view name) {
  std::string mapped(name);
  std::replace(mapped.begin(), mapped.end(), '\\', '/');
  return mapped;
}

void setProgramFolderForTesting(std::optional<fs::path> folder) {
  std::lock_guard guard(overrideMutex());
  programFolderOverride() = std::move(folder);
}

}  // namespace platform
