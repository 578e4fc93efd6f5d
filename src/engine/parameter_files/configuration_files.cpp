#include "engine/parameter_files/configuration_files.h"

#include <system_error>

#include "platform/keys.h"
#include "platform/trusted_file.h"

namespace testprogram {
namespace {

// Far more than the parameter entries of one firmware revision (some 80 KB).
constexpr std::size_t kMaxConfigurationFileBytes = 16 * 1024 * 1024;

}  // namespace

std::filesystem::path configurationFolder(const std::filesystem::path& programFolder) {
  return programFolder / "conf";
}

std::string configurationFileName(const std::filesystem::path& programFolder,
                                  std::uint32_t firmwareId, std::uint32_t revision) {
  const std::uint32_t number = (firmwareId & 0xFFFFF000u) + revision;
  return (configurationFolder(programFolder) / ("Config-" + std::to_string(number))).string();
}

ConfigurationFileSearch findConfigurationFile(const std::filesystem::path& programFolder,
                                              std::uint32_t firmwareId, std::uint32_t revision,
                                              const FileExists& exists) {
  std::string name = configurationFileName(programFolder, firmwareId, revision);
  // The test for zero comes first, as the unsigned revision would wrap below it; revision 0 is
  // checked after the loop.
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
  // It sets up the controller the station tests, so it is taken only from the
  // station's own user or root, as the keys are.
  const platform::TrustedFileText stored =
      platform::readTrustedFile("configuration file", file, kMaxConfigurationFileBytes);
  if (!stored.error.empty()) return platform::crypto::Result::failure(stored.error);
  const auto about = [&file](const std::string& why) {
    return platform::crypto::Result::failure("configuration file " + file.string() + ": " + why);
  };
  const auto& key = platform::Keys::station().configurationFileKey();
  if (!key) return about(key.error());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stored.text.data());
  auto plain = platform::crypto::tripleDesCbcDecrypt(key.value().key, key.value().iv,
                                                     std::span(bytes, stored.text.size()));
  return plain ? std::move(plain) : about(plain.error());
}

}  // namespace testprogram
