#pragma once
// Which configuration file serves a controller: the one kept for its firmware
// revision, else the nearest lower revision that has one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/parameter_files/configuration_files.h"

namespace LumivaneGUI {

struct ConfigurationFileChoice {
  std::string name;     // the name reached; when !found, the revision-0 name
  bool found = false;   // a file of that name exists
};

using testprogram::FileExists;
using testprogram::configurationFileName;

// Revisions 0x972 and 0xFFE share the files of 0x172 and 0xFFF.
std::uint32_t configurationRevision(std::uint32_t firmwareId);

ConfigurationFileChoice chooseConfigurationFile(const std::filesystem::path& programFolder,
                                                std::uint32_t firmwareId,
                                                const FileExists& exists);
// The same on the real file system.
ConfigurationFileChoice chooseConfigurationFile(const std::filesystem::path& programFolder,
                                                std::uint32_t firmwareId);

}  // namespace LumivaneGUI
