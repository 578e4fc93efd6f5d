// The controller configuration file kept for each firmware, enciphered as stored and
// deciphered in memory, loaded into the controller's parameter model and random-access
// table. A failed first load leaves the configuration empty; a file that loaded loads
// again on a reconnection and leaves the same configuration and the same snapshot.
#include <optional>
#include <string>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "fuzz_support.h"
#include "ui/core/device_parameters.h"

namespace {

using namespace LumivaneGUI;

constexpr const char* kTypes[] = {"S", "T", "R", "U"};

struct Configuration {
  std::vector<parameters::ConfigEntry> model;
  std::vector<parameters::ConfigEntry> snapshot;
  std::vector<std::string> table;

  static Configuration of(lv_device::LumivaneDevice& device, const DeviceParameters& loader) {
    Configuration c{device.m_Parameters.getConfiguration(), loader.snapshot().getConfiguration(), {}};
    for (const auto& p : device.m_RandomAccessParameters) {
      c.table.push_back(p.Name() + "=" + p.Value() + "@" + std::to_string(p.Address()) + "/" +
                        std::to_string(p.NbBytes()));
    }
    return c;
  }
  bool operator==(const Configuration&) const = default;
};

// Empty when the load passed, else its failure text.
std::optional<std::string> loadFailure(DeviceParameters& loader, std::span<const std::uint8_t> document) {
  try {
    loader.LoadXML(document);
    return std::nullopt;
  } catch (const ConfigurationLoadError& e) {
    return e.failure();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setUpStation();
  fuzz::Input input(data, size);
  const std::uint8_t mode = input.byte();
  const auto stored = input.rest();

  std::vector<std::uint8_t> document(stored.begin(), stored.end());
  if ((mode & 8) != 0) {
    const auto plain = decipherConfigurationFile(fuzz::writeScratch("Config-1", stored));
    if (!plain.ok()) return 0;
    document = plain.value();
  }

  lv_device::LumivaneDevice device;
  device.set_ProtocolVersion(1);
  device.set_ControllerType(kTypes[mode & 3]);
  DeviceParameters loader(device);
  if (loadFailure(loader, document)) {
    fuzz::check(device.m_Parameters.isEmpty() && device.m_RandomAccessParameters.empty(),
                "a failed first load left a configuration behind");
    return 0;
  }
  const Configuration first = Configuration::of(device, loader);
  const auto again = loadFailure(loader, document);
  fuzz::check(!again, "a configuration that loaded fails to load again: " + again.value_or(""));
  fuzz::check(Configuration::of(device, loader) == first,
              "loading the same configuration again changed it");
  return 0;
}
