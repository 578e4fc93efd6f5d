#include "ui/core/configuration_file_choice.h"

#include <system_error>

namespace LumivaneGUI {

std::string configurationFileName(const std::filesystem::path& programFolder,
                                  std::uint32_t firmwareId, std::uint32_t revision) {
  const std::uint32_t number = (firmwareId & 0xFFFFF000u) + revision;
  return (programFolder / "conf" / ("Config-" + std::to_string(number))).string();
}

std::uint32_t configurationRevision(std::uint32_t firmwareId) {
  const std::uint32_t revision = firmwareId & 0xFFFu;
  if (revision == 0x972) return 0x172;
  if (revision == 0xFFE) return 0xFFF;
  return revision;
}

ConfigurationFileChoice chooseConfigurationFile(const std::filesystem::path& programFolder,
                                                std::uint32_t firmwareId,
                                                const FileExists& exists) {
  std::uint32_t revision = configurationRevision(firmwareId);
  std::string name = configurationFileName(programFolder, firmwareId, revision);
  while (revision > 0 && !exists(name)) {
    --revision;
    name = configurationFileName(programFolder, firmwareId, revision);
  }
  const bool found = exists(name);
  return {std::move(name), found};
}

ConfigurationFileChoice chooseConfigurationFile(const std::filesystem::path& programFolder,
                                                std::uint32_t firmwareId) {
  return chooseConfigurationFile(programFolder, firmwareId, [](const std::string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec);
  });
}

}  // namespace LumivaneGUI
