#pragma once
// The parameter-file item's tests: a controller whose parameter store a test can
// read and set, parameter files made from its table, and a hook on the item's
// status lines.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/items/calibration_values.h"
#include "engine/items/setup_config.h"
#include "tests/engine/items/item_fixture.h"
#include "tests/engine/items/parameter_file_maker.h"

namespace testprogram::testitem::itemtest {

// Revision 0x177 of family 2 takes the new-way sequence, 0x178 (the simulated
// controller's own) the standard one.
constexpr std::uint32_t kNewWayFirmware = 0x13302177;

inline std::uint16_t word(const std::vector<std::uint8_t>& image, std::size_t w) {
  return static_cast<std::uint16_t>(image[2 * w] | (image[2 * w + 1] << 8));
}

struct SetupConfigTest : ItemFixture {
  void SetUp() override {
    ItemFixture::SetUp();
    form.random["Serial Number"] = "4711";
  }

  // The entry's place in the controller's table, which the parameter image follows.
  std::size_t entryIndex(std::string_view name) {
    const auto entries = device().m_Parameters.getConfiguration();
    for (std::size_t k = 0; k < entries.size(); ++k)
      if (entries[k].name == name) return k;
    ADD_FAILURE() << name;
    return 0;
  }
  // The value word of `name` in the controller's working image or parameter flash.
  std::uint16_t working(std::string_view name) { return word(bench->working(), 3 * entryIndex(name) + 2); }
  std::uint16_t lasting(std::string_view name) { return word(bench->lasting(), 3 * entryIndex(name) + 2); }
  // Sets `name` in the controller's working image and parameter flash alike.
  void controllerHolds(std::string_view name, std::uint16_t value) {
    const std::size_t at = 2 * (3 * entryIndex(name) + 2);
    auto& store = *controller().parameters;
    std::lock_guard lock(store.mutex);
    for (auto* image : {&store.working, &store.lasting}) {
      (*image)[at] = static_cast<std::uint8_t>(value);
      (*image)[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
  }
  void setFirmware(std::uint32_t id) { device().set_firmwareId(id); }

  // Writes the file as `name` in the program folder and returns `name`.
  std::string file(std::string name = "panel.xml") {
    const bool xmls = name.ends_with(".xmls");
    dir.write("station/" + name,
              xmls ? ParameterFileXmls(device(), form) : ParameterFileXml(device(), form));
    return name;
  }
  std::unique_ptr<SetupConfig> item(std::uint32_t subType, std::string strValue, double option = 0,
                                    double high = 0) {
    auto made = std::make_unique<SetupConfig>(subType, 0, "parameters", &device());
    made->set_StrValue(strValue);
    made->set_LowLimit(option);
    made->set_HighLimit(high);
    return made;
  }
  sim::ParameterStore& store() { return *controller().parameters; }

  // Runs `action` once, when `item` shows the status line `line`: the moment the
  // item reaches that step.
  void atStatus(TestItem& target, std::string line, std::function<void()> action) {
    auto box = std::make_shared<RichTextBox>();
    auto done = std::make_shared<bool>(false);
    box->setChangedHandler([line = line + "\r\n", action, done](const std::string& text) {
      if (*done || !text.ends_with(line)) return;
      *done = true;
      action();
    });
    target.DefProgress(std::make_shared<ProgressBar>(), box);
  }

  // The six calibration values the controller holds, and a set that differs from
  // the default table's.
  CalibrationValues controllerCalibration() {
    CalibrationValues v{};
    for (std::size_t i = 0; i < v.size(); ++i)
      v[i] = lasting(kCalibrationNames[i]);
    return v;
  }
  // A10 and B0 at or above 0x8000: -3 and -16 as signed 16-bit numbers.
  static constexpr CalibrationValues kPanelCalibration{0x4123, 0x0011, 0xFFFD, 0x3FF0, 0xFFF0, 250};
  void calibratePanel() {
    for (std::size_t i = 0; i < kPanelCalibration.size(); ++i)
      controllerHolds(kCalibrationNames[i], kPanelCalibration[i]);
  }

  FileForm form;
};

}  // namespace testprogram::testitem::itemtest
