#pragma once
// The controller configuration loader: fills the controller's legacy parameter
// model and its random-access table from the deciphered configuration file kept
// for the connected firmware, checks the file again on a reconnection (a reload),
// and empties both at a disconnection. Talks to the operator only through message
// boxes (platform::ui()).
//
// A load works on copies and hands the model, the table, the snapshot and the
// recorded names over only when the whole file has been taken: a failed first load
// leaves the configuration empty, so the next connection loads it afresh.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/parameter_files/configuration_files.h"
#include "device/controller/lumivane_device.h"
#include "device/controller/random_access_parameter.h"
#include "device/parameters/parameters.h"
#include "platform/crypto.h"

namespace LumivaneGUI {

using RandomAccessTable = std::vector<lv_device::RandomAccessParameter>;

// The one error a failed load raises; what() is the text the main window shows.
class ConfigurationLoadError : public std::runtime_error {
 public:
  explicit ConfigurationLoadError(const std::string& failure);
  const std::string& failure() const { return failure_; }

 private:
  std::string failure_;
};

inline constexpr std::size_t kMaxConfigurationGroups = 10;

class DeviceParameters {
 public:
  // Empties the controller's configuration.
  explicit DeviceParameters(lv_device::LumivaneDevice& device);

  // `document` is the deciphered configuration file. Throws ConfigurationLoadError.
  void LoadXML(std::span<const std::uint8_t> document);
  void destroyConfig();

  // The header's Hash text (upper-cased) of the last first load.
  const std::string& storedHash() const { return hash_; }
  // The model as the last first load left it; reloads check values against it.
  const parameters::Parameters& snapshot() const { return snapshot_; }

  struct Recorded {
    std::string name;
    std::string displayName;
    std::string shownValue;
    std::string group;
    std::size_t position = 0;  // in the random-access table
  };
  const std::vector<Recorded>& recordedParameters() const { return legacy_; }
  const std::vector<Recorded>& recordedRandomAccess() const { return randomAccess_; }

 private:
  struct Load;

  lv_device::LumivaneDevice& device_;
  RandomAccessTable& table_;
  parameters::Parameters snapshot_;
  std::string hash_;
  std::vector<Recorded> legacy_;
  std::vector<Recorded> randomAccess_;
};

// The configuration file deciphered in memory under the configuration-file key.
using testprogram::decipherConfigurationFile;

}  // namespace LumivaneGUI
