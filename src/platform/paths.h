#pragma once
// The station's folders: where it lives, where it keeps the files it holds for a
// panel and where the user's documents go. Windows names from program and parameter files are mapped once here, at the
// separator; the naming rules above that live with the text functions.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The executable's folder (from /proc/self/exe). The environment variable
// LUMIVANE_STATION_DIR overrides it (a relative folder is taken from the folder the
// station was started in, once), and a test override wins over both. Always absolute.
std::filesystem::path programFolder();

// The folder of the program folder that holds what the station keeps for a panel
// (a parameter-flash backup, a restore file, a calibration copy) until it has
// been read back: it outlasts reboots and log-outs.
inline constexpr std::string_view kKeptFolderName = "kept";

// programFolder()/kept, made on first use; only this user can reach it (mode
// 0700). Throws std::runtime_error naming the folder when it cannot be made or
// made safe (it is a symlink, not a directory, owned by someone else, ...).
std::filesystem::path keptFolder();

// Proves the station folder `folder` the own of the account `account` before
// anything in it is read or made: a real folder (not a link) owned by `account`,
// tightened to 0700 when others may use it; every folder that leads to it belongs
// to `account` or root and others may not write it (unless it is sticky, as /tmp),
// and every link on the way belongs to `account` or root. A missing station folder,
// and missing folders above it, are made, 0700. Empty when the folder serves;
// otherwise why not, naming the folder (or the one on the way) and its owner, and
// nothing is made inside a folder that failed.
std::string proveStationFolder(const std::filesystem::path& folder, std::uint32_t account);

// The user's documents folder ($XDG_DOCUMENTS_DIR, else $HOME/Documents), created
// when missing. Throws std::runtime_error when there is no home folder to use.
std::filesystem::path documentsFolder();

// Every '\' becomes '/'. Nothing else changes.
std::string fromWindowsName(std::string_view name);

// Tests: pins programFolder() to `folder`; nullopt removes the pin.
void setProgramFolderForTesting(std::optional<std::filesystem::path> folder);

}  // namespace platform
