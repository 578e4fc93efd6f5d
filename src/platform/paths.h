#pragma once
// The station's folders: where it lives, where it keeps short-lived private files and
// where the user's documents go. Windows names from program and parameter files are
// mapped once here, at the separator; the naming rules above that live with the text
// functions.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The executable's folder (from /proc/self/exe). The environment variable
// LUMIVANE_STATION_DIR overrides it (a relative folder is taken from the folder the
// station was started in, once), and a test override wins over both. Always absolute.
std::filesystem::path programFolder();

// A folder only this user can reach (mode 0700), for deciphered copies and backups.
// Made on first use under $XDG_RUNTIME_DIR, or the system temp folder when that is
// unset or unusable. Throws std::runtime_error when the folder cannot be made safe
// (it exists as a symlink, is not a directory, is owned by someone else, ...).
std::filesystem::path privateTempFolder();

// The user's documents folder ($XDG_DOCUMENTS_DIR, else $HOME/Documents), created
// when missing. Throws std::runtime_error when there is no home folder to use.
std::filesystem::path documentsFolder();

// Every '\' becomes '/'. Nothing else changes.
std::string fromWindowsName(std::string_view name);

// Tests: privateTempFolder() makes its folder in `folder` instead; nullopt
// removes the pin.
void setTempBaseForTesting(std::optional<std::filesystem::path> folder);

// Tests: pins programFolder() to `folder`; nullopt removes the pin.
void setProgramFolderForTesting(std::optional<std::filesystem::path> folder);

}  // namespace platform
