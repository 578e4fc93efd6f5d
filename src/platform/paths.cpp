#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "platform/system_calls.h"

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

// Tests: the folder in which privateTempFolder makes its private folder.
std::optional<fs::path>& tempBaseOverride() {
  static std::optional<fs::path> folder;
  return folder;
}

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// A base for the private folder: an absolute, existing directory owned by us or by
// root (the system temp folder is root's, with the sticky bit).
bool usableBase(const fs::path& base) {
  if (!base.is_absolute()) return false;
  struct stat st {};
  if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == ::geteuid() || st.st_uid == 0;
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

// The private temp folders this process made, by the base they were made in; each
// is removed with what it holds when the process ends.
struct MadeTempFolders {
  ~MadeTempFolders() {
    std::error_code ec;
    for (const auto& [base, folder] : byBase) fs::remove_all(folder, ec);
  }
  std::mutex mutex;
  std::map<fs::path, fs::path> byBase;
};

MadeTempFolders& madeTempFolders() {
  static MadeTempFolders folders;
  return folders;
}

constexpr std::string_view kPrivateTempFolder = "the private temporary folder";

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

fs::path privateTempFolder() {
  fs::path base;
  std::optional<fs::path> pinned;
  {
    std::lock_guard guard(overrideMutex());
    pinned = tempBaseOverride();
  }
  if (pinned) {
    base = *pinned;
  } else if (auto runtime = env("XDG_RUNTIME_DIR"); runtime && usableBase(*runtime)) {
    base = *runtime;
  } else {
    std::error_code ec;
    base = fs::temp_directory_path(ec);
    if (ec || !usableBase(base)) base = "/tmp";
  }
  MadeTempFolders& made = madeTempFolders();
  std::lock_guard guard(made.mutex);
  if (const auto known = made.byBase.find(base); known != made.byBase.end()) {
    std::error_code ec;
    // Still ours as made: use it again. Gone (a cleaner emptied the base): make another.
    if (fs::exists(fs::symlink_status(known->second, ec))) {
      proveOurs(known->second, kPrivateTempFolder);
      return known->second;
    }
  }
  // A fresh name that nobody can have made first, so that no other account can
  // hold the folder or a link in its place.
  std::string pattern = (base / ("lumivane-station-" + std::to_string(::geteuid()) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create " + std::string(kPrivateTempFolder) + " in " + base.string() +
                             ": " + errnoText(errno));
  }
  const fs::path folder = pattern;
  proveOurs(folder, kPrivateTempFolder);
  made.byBase[base] = folder;
  return folder;
}

fs::path keptFolder() {
  const fs::path folder = programFolder() / std::string(kKeptFolderName);
  makeSafe(folder, "the folder of kept files");
  return folder;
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

void setTempBaseForTesting(std::optional<fs::path> folder) {
  std::lock_guard guard(overrideMutex());
  tempBaseOverride() = std::move(folder);
}

void setProgramFolderForTesting(std::optional<fs::path> folder) {
  std::lock_guard guard(overrideMutex());
  programFolderOverride() = std::move(folder);
}

}  // namespace platform
