#pragma once
// The controller configuration files kept in the program folder's conf/, one per
// firmware: conf/Config-<number>, enciphered under the configuration-file key.
// The main window loads one at connection; the parameter-flash backup takes one
// as the template of its file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/crypto.h"

namespace testprogram {

// <folder>/conf, where the configuration files are kept.
std::filesystem::path configurationFolder(const std::filesystem::path& programFolder);

// <folder>/conf/Config-<(id & 0xFFFFF000) + revision> in unsigned decimal.
std::string configurationFileName(const std::filesystem::path& programFolder,
                                  std::uint32_t firmwareId, std::uint32_t revision);

struct ConfigurationFileSearch {
  std::string name;    // the name reached; when !found, the revision-0 name
  bool found = false;  // a file of that name exists
};

using FileExists = std::function<bool(const std::string& name)>;

// From `revision` down: the first revision whose file exists, else revision 0.
ConfigurationFileSearch findConfigurationFile(const std::filesystem::path& programFolder,
                                              std::uint32_t firmwareId, std::uint32_t revision,
                                              const FileExists& exists);
// A regular file of that name exists.
bool regularFileExists(const std::string& name);

// The plain document of a configuration file; the error names the file or the key.
platform::crypto::Result decipherConfigurationFile(const std::filesystem::path& file);

}  // namespace testprogram
