// What a setup item does when the model, the device layer or the file system
// throws in the middle of its run: it fails with a code and a message naming the
// cause, gives the controller its touch processing back, closes the debug
// interface and raises its stop event; nothing reaches the run thread.
#include <gtest/gtest.h>

#include <stdexcept>

#include "device/controller/controller_protocol.h"
#include "engine/items/bar_code_info.h"
#include "engine/items/device_info.h"
#include "tests/engine/items/setup_config_fixture.h"

namespace testprogram::testitem::itemtest {
namespace {

TEST_F(SetupConfigTest, KeptFolderThatCannotBeMadeSafeStopsTheRunCleanly) {
  // A link planted where the kept folder is to be made.
  TempDir elsewhere;
  std::filesystem::create_directory_symlink(elsewhere.path(), station() / "kept");
  auto program = item(0, file());
  int stops = 0;
  program->EventStopRun.add([&](TestItem&) { ++stops; });
  program->Execute();
  EXPECT_EQ(program->getState(), t_TState::Fail);
  EXPECT_EQ(program->get_Errorcode(), 1801u);
  EXPECT_NE(program->get_ErrorMsg().find((station() / "kept").string()), std::string::npos)
      << program->get_ErrorMsg();
  EXPECT_NE(program->getConsole().find("Warning: SetupConfig stopped: "), std::string::npos);
  EXPECT_EQ(stops, 1);
  const auto commands = controller().state->commands;
  ASSERT_GE(commands.size(), 2u);
  const auto& touch = commands[commands.size() - 2];
  EXPECT_EQ(touch.code, lv_device::protocol::kCmdStartTouch);
  EXPECT_EQ(touch.value, 255);
  EXPECT_EQ(commands.back().code, lv_device::protocol::kCmdDebugStream);
  EXPECT_EQ(commands.back().value, 0);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path())) << "nothing written through the link";
}

TEST_F(SetupConfigTest, IdentityCheckOfAModelWithoutTheSensingWindowFailsNamingIt) {
  device().m_Parameters = parameters::Parameters();
  device().m_Parameters.insertEntry("Phy_X1", "", 0, 0, 0, 0, 2, 0, 0xFFFF);
  device().m_Parameters.create_label_vector_map();
  DeviceInfo identity(15, 0, "identity", &device());
  identity.Execute();
  EXPECT_EQ(identity.getState(), t_TState::Fail);
  EXPECT_EQ(identity.get_Errorcode(), 1601u);
  EXPECT_NE(identity.get_ErrorMsg().find("Phy_Frmbuf_W"), std::string::npos)
      << identity.get_ErrorMsg();
}

// A UI whose bar-code prompt fails.
class BrokenPrompt final : public platform::UiServices {
 public:
  void message(std::string_view, std::string_view) override {}
  bool question(std::string_view, std::string_view) override { return false; }
  std::optional<std::string> chooseFile(std::string_view, std::string_view) override {
    return std::nullopt;
  }
  std::optional<std::string> readBarCode(int, int) override {
    throw std::runtime_error("the prompt could not be opened");
  }
  void pump() override {}
  bool isUiThread() const override { return true; }
};

TEST_F(SetupConfigTest, BarCodePromptThatFailsFailsTheItemAndEndsItsRun) {
  BrokenPrompt broken;
  platform::ScopedUi installed(broken);
  BarCodeInfo item(0, 0, "Get BarCode", &device());
  int stops = 0;
  item.EventStopRun.add([&](TestItem&) { ++stops; });
  item.Execute();
  EXPECT_EQ(item.getState(), t_TState::Fail);
  EXPECT_EQ(item.get_Errorcode(), 1000u);
  EXPECT_NE(item.get_ErrorMsg().find("the prompt could not be opened"), std::string::npos);
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(item.getBarCode().empty());
}

}  // namespace
}  // namespace testprogram::testitem::itemtest
