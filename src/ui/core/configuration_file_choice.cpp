/*
 * Picks a controller's configuration file by passing its firmware id and adjusted revision to
 * testprogram::findConfigurationFile, with the file check supplied by the caller or taken from the
 * real file system.
 */
#include "ui/core/configuration_file_choice.h"


namespace LumivaneGUI {

std::uint32_t configurationRevision(std::uint32_t firmwareId) {
  // Only the low 12 bits matter: 0x25000972 gives 0x972, which is then mapped to 0x172.
  const std::uint32_t revision = firmwareId & 0xFFFu;
  if (revision == 0x972) return 0x172;
  if (revision == 0xFFE) return 0xFFF;
  return revision;
}

ConfigurationFileChoice chooseConfigurationFile(const std::filesystem::path& programFolder,
                                                std::uint32_t firmwareId,
                                                const FileExists& exists) {
  const auto found = testprogram::findConfigurationFile(programFolder, firmwareId,
                                                        configurationRevision(firmwareId), exists);
  return {found.name, found.found};
}

ConfigurationFileChoice chooseConfigurationFile(const std::filesystem::path& programFolder,
                                                std::uint32_t firmwareId) {
  return chooseConfigurationFile(programFolder, firmwareId, testprogram::regularFileExists);
}

}  // namespace LumivaneGUI
