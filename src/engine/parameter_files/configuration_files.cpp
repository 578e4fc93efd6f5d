#include "engine/parameter_files/configuration_files.h"

#include <system_error>

#include "engine/parameter_files/xmls_codec.h"
#include "platform/keys.h"

namespace testprogram {

std::string configurationFileName(const std::filesystem::path& programFolder,
                                  std::uint32_t firmwareId, std::uint32_t revision) {
  const std::uint32_t number = (firmwareId & 0xFFFFF000u) + revision;
  return (programFolder / "conf" / ("Config-" + std::to_string(number))).string();
}

ConfigurationFileSearch findConfigurationFile(const std::filesystem::path& programFolder,
                                              std::uint32_t firmwareId, std::uint32_t revision,
                                              const FileExists& exists) {
  std::string name = configurationFileName(programFolder, firmwareId, revision);
  while (revision > 0 && !exists(name)) {
    --revision;
    name = configurationFileName(programFolder, firmwareId, revision);
  }
  const bool found = exists(name);
  return {std::move(name), found};
}

bool regularFileExists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

platform::crypto::Result decipherConfigurationFile(const std::filesystem::path& file) {
  const platform::crypto::Result stored = readFileBytes(file.string());
  if (!stored) return stored;
  const auto& key = platform::Keys::station().configurationFileKey();
  if (!key) return platform::crypto::Result::failure(key.error());
  return platform::crypto::tripleDesCbcDecrypt(key.value().key, key.value().iv, stored.value());
}

}  // namespace testprogram
