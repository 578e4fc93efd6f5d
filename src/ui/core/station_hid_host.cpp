#include "ui/core/station_hid_host.h"

#include <mutex>
#include <span>
#include <stdexcept>
#include <string>

#include "device/controller/parameter_image.h"
#include "device/parameters/parameters.h"
#include "sim/flash_module.h"
#include "sim/host.h"
#include "sim/parameter_store.h"
#include "sim/lumivane_controller.h"
#include "ui/core/hid_host_selection.h"

namespace LumivaneGUI {

namespace {

// The simulated host keeps the controller's state alive with it.
class SimulatedStationHost final : public hid::Host {
 public:
  explicit SimulatedStationHost(sim::LumivaneController controller)
      : controller_(std::move(controller)),
        flashSide_(sim::installSerialFlash(controller_.core, controller_.state)),
        parameters_(sim::installParameterStore(*controller_.core, controller_.state)),
        host_(controller_.core) {
    // The simulated firmware boots with its default parameter table in working
    // memory, as a programmed controller holds its parameters.
    parameters::Parameters defaults;
    if (defaults.create_default_config()) {
      std::lock_guard lock(parameters_->mutex);
      lv_device::confd2usbd(defaults.getConfiguration(), std::span<std::uint8_t>(parameters_->working),
                            static_cast<std::uint32_t>(parameters_->working.size()));
    }
  }

  std::vector<hid::InterfaceInfo> enumerate() override { return host_.enumerate(); }
  std::unique_ptr<hid::Device> open(const std::string& path, hid::Access access) override {
    return host_.open(path, access);
  }
  hid::NoticeSubscription subscribe(hid::NoticeHandler handler) override {
    return host_.subscribe(std::move(handler));
  }
  std::shared_ptr<sim::Controller> controller() const { return controller_.core; }

 private:
  sim::LumivaneController controller_;
  std::shared_ptr<sim::FlashSide> flashSide_;
  std::shared_ptr<sim::ParameterStore> parameters_;
  sim::Host host_;
};

}  // namespace

std::shared_ptr<hid::Host> makeStationHost(std::optional<std::string_view> setting) {
  if (setting && *setting == "sim:none") return std::make_shared<sim::Host>();
  if (setting && (*setting == "sim" || setting->starts_with("sim:"))) {
    const std::string_view profile = *setting == "sim" ? std::string_view("S") : setting->substr(4);
    auto station = makeSimulatedStation(profile);
    if (!station) {
      throw std::runtime_error("LUMIVANE_HID=" + std::string(*setting) +
                               ": no simulated controller profile '" + std::string(profile) + "'");
    }
    return station->host;
  }
  return makeHostFromSetting(setting);
}

std::optional<SimulatedStation> makeSimulatedStation(std::string_view profile) {
  auto controller = sim::makeLumivaneController(profile);
  if (!controller) return std::nullopt;
  auto host = std::make_shared<SimulatedStationHost>(std::move(*controller));
  return SimulatedStation{host, host->controller()};
}

}  // namespace LumivaneGUI
