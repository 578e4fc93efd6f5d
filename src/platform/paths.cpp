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

// Makes `folder` if needed and proves it is ours alone: a real directory (not a
// symlink), owned by this user, with no access for group or others.
void makeSafe(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot create the private temporary folder " + folder.string() +
                             ": " + errnoText(errno));
  }
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    throw std::runtime_error("cannot inspect the private temporary folder " + folder.string() +
                             ": " + errnoText(errno));
  }
  if (S_ISLNK(st.st_mode)) {
    throw std::runtime_error("the private temporary folder " + folder.string() +
                             " is a symbolic link; refusing to use it");
  }
  if (!S_ISDIR(st.st_mode)) {
    throw std::runtime_error("the private temporary folder " + folder.string() +
                             " exists but is not a folder");
  }
  if (st.st_uid != ::geteuid()) {
    throw std::runtime_error("the private temporary folder " + folder.string() +
                             " belongs to another user; refusing to use it");
  }
  if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    throw std::runtime_error("cannot restrict the private temporary folder " + folder.string() +
                             " to its owner: " + errnoText(errno));
  }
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
  const fs::path folder = base / ("lumivane-station-" + std::to_string(::geteuid()));
  makeSafe(folder);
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
