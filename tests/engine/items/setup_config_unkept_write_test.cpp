// A parameter flash that answers its write as done but does not keep it: the
// parameter-file item must see that in what it reads back from the flash, in both
// sequences and with every option, so it never passes, and the panel's
// calibration copy stays where the console says.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/items/setup_config.h"
#include "support/scoped_env.h"
#include "tests/engine/items/kept_file_reading.h"
#include "tests/engine/items/parameter_file_maker.h"
#include "tests/engine/items/setup_config_fixture.h"
#include "tests/engine/station_fixture.h"

namespace testprogram::testitem {
namespace {

using itemtest::kNewWayFirmware;
constexpr CalibrationValues kPanelCalibration = itemtest::SetupConfigTest::kPanelCalibration;

struct UnkeptWriteTest : testsupport::StationFixture {
  void SetUp() override {
    StationFixture::SetUp();
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
  }

  // The panel as calibration left it: the firmware's table with the panel's six
  // values, in the parameter flash and in working memory alike.
  void calibratedPanel() {
    std::lock_guard lock(controller.parameters->mutex);
    auto& store = *controller.parameters;
    store.lasting = store.builtIn;
    store.working = store.builtIn;
    const auto entries = device.m_Parameters.getConfiguration();
    for (std::size_t k = 0; k < entries.size(); ++k) {
      for (std::size_t i = 0; i < kCalibrationNames.size(); ++i) {
        if (entries[k].name != kCalibrationNames[i]) continue;
        const std::size_t at = 2 * (3 * k + 2);
        for (auto* image : {&store.lasting, &store.working}) {
          (*image)[at] = static_cast<std::uint8_t>(kPanelCalibration[i]);
          (*image)[at + 1] = static_cast<std::uint8_t>(kPanelCalibration[i] >> 8);
        }
      }
    }
  }

  ScopedEnv privateRoot{"XDG_RUNTIME_DIR", (dir.path() / "run").string()};
};

TEST_F(UnkeptWriteTest, NeverPassesAndKeepsTheCalibrationCopy) {
  const struct {
    const char* what;
    std::uint32_t subType;
    std::uint32_t firmware;  // 0: the controller's own
  } sequences[] = {
      {"standard", 0, 0},
      {"new way by its firmware", 0, kNewWayFirmware},
      {"new way by its sub-type", 3, 0},
  };
  const double options[] = {SetupConfig::kOptionVerify, SetupConfig::kOptionReboot,
                            SetupConfig::kOptionKeepCalibration};
  itemtest::FileForm form;
  form.values["EDGE_GAIN_R1"] = 0x0321;
  form.random["Serial Number"] = "4711";
  dir.write("panel.xml", itemtest::ParameterFileXml(device, form));
  {
    std::lock_guard lock(controller.parameters->mutex);
    controller.parameters->writeNotKept = true;
  }

  for (const auto& sequence : sequences) {
    for (const double option : options) {
      SCOPED_TRACE(std::string(sequence.what) + ", option " + std::to_string(option));
      // Each case starts from the calibrated panel, which the last one wiped.
      calibratedPanel();
      ASSERT_TRUE(station->connect());
      if (sequence.firmware != 0) device.set_firmwareId(sequence.firmware);
      SetupConfig item(sequence.subType, 0, "parameters", &device);
      item.set_StrValue("panel.xml");
      item.set_LowLimit(option);
      station->attach(item);
      station->runItem(item);

      EXPECT_EQ(item.getState(), t_TState::Fail) << item.getConsole();
      // What the flash gives back is not the file.
      EXPECT_EQ(item.get_Errorcode(), 1810u) << item.get_ErrorMsg();
      if (option != SetupConfig::kOptionKeepCalibration) continue;
      const auto kept = itemtest::keptByConsole(item.getConsole());
      const auto copy = kept.find("The calibration before programming");
      ASSERT_NE(copy, kept.end()) << item.getConsole();
      EXPECT_EQ(itemtest::copyValues(copy->second), kPanelCalibration);
      // A batch run shows no console: the test log names the same kept files.
      EXPECT_EQ(itemtest::keptByConsole(item.getLogContent()), kept) << item.getLogContent();
    }
  }
}

}  // namespace
}  // namespace testprogram::testitem
