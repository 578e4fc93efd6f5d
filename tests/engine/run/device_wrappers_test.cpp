// The item device wrappers: which controllers take which command, the pauses
// after them, and the tagged-parameter value texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "device/controller/lumivane_device.h"
#include "device/parameters/parameter_error.h"
#include "engine_core/test_item.h"
#include "platform/hid/host.h"
#include "platform/virtual_clock.h"
#include "sim/host.h"
#include "sim/lumivane_controller.h"

namespace testprogram::testitem {
namespace {

using namespace std::chrono_literals;

// Runs the wrappers on a virtual clock, so their pauses can be compared exactly. The member order
// matters: the clock exists before it is installed and the device before the item takes its
// address, and destruction runs the other way round.
struct Wrappers : ::testing::Test {
  platform::VirtualClock clock;
  platform::ScopedClock installed{clock};
  lv_device::LumivaneDevice device;
  TestItem item{0, 0, "wrapper", &device};

  // Stores a value text under an id. Tests call it repeatedly with id 7 and rely on the later
  // value taking the place of the earlier one.
  void tagged(std::uint16_t id, std::string_view value) {
    parameters::HeadedParameter p;
    p.Name = "P" + std::to_string(id);
    p.set_Value(value);
    device.m_HeadedParameters.insert(id, p);
  }
  platform::Duration timed(const std::function<void()>& f) {
    const auto start = clock.now();
    f();
    return clock.now() - start;
  }
};

TEST_F(Wrappers, TaggedValueTexts) {
  // Only a lower-case 0x marks hexadecimal, so "0X1A" gives 0, while blanks and tabs around the
  // digits are ignored. A number too large for the type gives 0 and is not cut down: 70000 read as
  // 16 bits is 0, not 4464, and 4294967296, one above the 32-bit maximum, is 0 in both.
  const struct {
    const char* text;
    std::uint16_t as16;
    std::uint32_t as32;
  } cases[] = {
      {"0x1A", 26, 26},          {"26", 26, 26},          {"0X1A", 0, 0},
      {"0x 1A ", 26, 26},        {"70000", 0, 70000},     {"65535", 65535, 65535},
      {" 0x1A", 26, 26},         {"\t0x1A \t", 26, 26},  {"  26  ", 26, 26},
      {" 0X1A", 0, 0},
      {"0xFFFFFFFF", 0, 0xFFFFFFFF}, {"4294967296", 0, 0}, {"abc", 0, 0},
      {"", 0, 0},                {"0x", 0, 0},            {"-3", 0, 0},
  };
  for (const auto& c : cases) {
    tagged(7, c.text);
    EXPECT_EQ(item.MOD_GetUInt16(7), c.as16) << c.text;
    EXPECT_EQ(item.MOD_GetUInt32(7), c.as32) << c.text;
  }
  // An unknown id reads as 0, just like a stored zero, whereas the setters throw for it.
  EXPECT_EQ(item.MOD_GetUInt16(99), 0);  // no such id
}

TEST_F(Wrappers, TaggedSettersWriteTheirTextsAndRefuseUnknownIds) {
  tagged(7, "0");
  item.MOD_SetUInt16(7, 5);
  EXPECT_EQ(device.m_HeadedParameters.find(7)->get_Value(), "0x0005");
  item.MOD_SetUInt16(7, 0xBEEF);
  EXPECT_EQ(device.m_HeadedParameters.find(7)->get_Value(), "0xBEEF");
  // Four digits are a minimum width, not a limit: a value beyond 16 bits is written whole. By the
  // rule for oversized numbers, MOD_GetUInt16 would read this text as 0.
  item.MOD_SetUInt16(7, 0x12345);
  EXPECT_EQ(device.m_HeadedParameters.find(7)->get_Value(), "0x12345");
  // Signed values are written in decimal, a form the unsigned getters read as 0.
  item.MOD_SetInt16(7, -3);
  EXPECT_EQ(device.m_HeadedParameters.find(7)->get_Value(), "-3");
  EXPECT_THROW(item.MOD_SetUInt16(8, 1), parameters::ParameterError);
  EXPECT_THROW(item.MOD_SetInt16(8, 1), parameters::ParameterError);
}

TEST_F(Wrappers, SensingWindowInItsOrderOrTheModelsError) {
  std::uint16_t x1, xn, y1, yn, w, h;
  // No configuration has been created yet, so the call throws; the six variables are first read
  // after the successful call further down.
  EXPECT_THROW(item.MOD_GetPhyParams(x1, xn, y1, yn, w, h), parameters::ParameterError);
  ASSERT_TRUE(device.m_Parameters.create_default_config());
  // All six values differ, so any two outputs exchanged would show. The frame size is set first
  // here but comes last in the output order.
  device.m_Parameters.set("Phy_Frmbuf_W", 48);
  device.m_Parameters.set("Phy_Frmbuf_H", 32);
  device.m_Parameters.set("Phy_X1", 2);
  device.m_Parameters.set("Phy_Xn", 40);
  device.m_Parameters.set("Phy_Y1", 1);
  device.m_Parameters.set("Phy_Yn", 29);
  item.MOD_GetPhyParams(x1, xn, y1, yn, w, h);
  EXPECT_EQ((std::vector<int>{x1, xn, y1, yn, w, h}), (std::vector<int>{2, 40, 1, 29, 48, 32}));
}

TEST_F(Wrappers, FlashModeByControllerType) {
  // Without a controller on the link the flash mode cannot be told.
  device.set_ControllerType("R");
  // 99 is none of the expected answers, so a result that was never assigned cannot pass.
  std::int32_t code = 99;
  EXPECT_EQ(timed([&] { code = item.MOD_EnableFlash(); }), 200ms);
  EXPECT_EQ(code, 0);
  device.set_ControllerType("X");
  // Type X waits the same 200 ms as type R but answers -1 instead of 0.
  EXPECT_EQ(timed([&] { code = item.MOD_EnableFlash(); }), 200ms);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(timed([&] { code = item.MOD_DisableFlash(); }), 200ms);
  EXPECT_EQ(code, -1);
}

TEST_F(Wrappers, ProtocolTwoTakesNoCommand) {
  device.set_ControllerType("S");
  device.set_ProtocolVersion(2);
  EXPECT_EQ(item.MOD_EnableTouch(), -1);
  EXPECT_EQ(item.MOD_DisableTouch(), -1);
  EXPECT_EQ(item.MOD_EnableReport(), -1);
  EXPECT_EQ(item.MOD_SoftReset(), -1);
  EXPECT_EQ(item.MOD_RestartDevice(), -1);
  device.set_ControllerType("R");
  EXPECT_EQ(item.MOD_SetImageSrc(5, true), -1);
  // The true asks for the source to be remembered, yet a refused command must leave the current
  // one as it was.
  EXPECT_EQ(device.currentImgSrc(), 0);
  EXPECT_EQ(item.MOD_GetRawDataPreSetting(0), -1);
}

TEST(WrappersWithoutController, AnswerNotTaken) {
  // The item is given no device, so each wrapper has to answer by itself: -1 for a command, false
  // for the calibration, 0 for a value.
  TestItem lone(0);
  EXPECT_EQ(lone.MOD_EnableFlash(), -1);
  EXPECT_EQ(lone.MOD_SoftReset(), -1);
  EXPECT_FALSE(lone.StartCalibration());
  EXPECT_EQ(lone.MOD_GetUInt16(1), 0);
}

// Adds a simulated type S controller behind the HID layer. The host is built on the controller's
// core and installed last, so it is taken out before either is destroyed.
struct SimulatedWrappers : Wrappers {
  sim::LumivaneController controller = *sim::makeLumivaneController("S");
  sim::Host host{controller.core};
  hid::ScopedHost installedHost{host};

  void SetUp() override {
    const auto& usb = controller.core->profile();
    device.m_HidTouch->findDevice(usb.vendorId, usb.productId);
    ASSERT_TRUE(device.m_HidTouch->isDeviceAttached());
    // Reading the id gives the device its controller type, on which the wrappers base their choice
    // of commands. The command list is cleared last, so a test sees only what it caused itself.
    device.readDeviceID();
    ASSERT_EQ(device.ControllerType(), "S");
    std::lock_guard lock(controller.state->mutex);
    controller.state->commands.clear();
  }
  // Hands over the recorded commands and empties the list, so each call returns just those sent
  // since the previous one.
  std::vector<std::pair<int, int>> commands() {
    std::lock_guard lock(controller.state->mutex);
    std::vector<std::pair<int, int>> out;
    for (const auto& c : controller.state->commands)
      if (c.code != 0x9F) out.emplace_back(c.code, c.value);  // status requests aside
    controller.state->commands.clear();
    return out;
  }
};

TEST_F(SimulatedWrappers, CommandsAndPausesOfTypeS) {
  using Cmds = std::vector<std::pair<int, int>>;
  device.set_currentImgSrc(3);
  // Only the low byte goes out: 0x0105 is sent as value 5. With false the current source stays 3;
  // with true the full 0x0105 is remembered.
  EXPECT_EQ(timed([&] { EXPECT_EQ(item.MOD_SetImageSrc(0x0105, false), 0); }), 150ms);
  EXPECT_EQ(commands(), (Cmds{{16, 5}}));
  EXPECT_EQ(device.currentImgSrc(), 3);
  EXPECT_EQ(item.MOD_SetImageSrc(0x0105, true), 0);
  EXPECT_EQ(device.currentImgSrc(), 0x0105);
  // Discards the command of the second MOD_SetImageSrc so that it does not appear in the next
  // comparison.
  commands();

  EXPECT_EQ(timed([&] { EXPECT_EQ(item.MOD_GetRawDataPreSetting(8), 0); }), 150ms);
  EXPECT_EQ(commands(), (Cmds{{16, 8}, {5, 1}, {5, 0}}));
  EXPECT_EQ(timed([&] { EXPECT_EQ(item.MOD_EnableTouch(), 0); }), 20ms);
  EXPECT_EQ(commands(), (Cmds{{0, 255}}));
  EXPECT_EQ(timed([&] { EXPECT_EQ(item.MOD_DisableTouch(), 0); }), 20ms);
  // For this type, disabling touch answers 0 and pauses 20 ms but sends no command.
  EXPECT_EQ(commands(), Cmds{});
  EXPECT_EQ(item.MOD_EnableReport(), 0);
  EXPECT_EQ(commands(), (Cmds{{5, 1}}));
  EXPECT_EQ(item.MOD_RestartDevice(), 0);
  EXPECT_EQ(commands(), (Cmds{{2, 255}}));
  EXPECT_EQ(item.MOD_SoftReset(), 0);
  EXPECT_EQ(commands(), (Cmds{{9, 0x15EA}}));
}

TEST_F(SimulatedWrappers, TypeSFlashAccessAnswersAtOnce) {
  std::int32_t code = 99;
  // Under 40 ms, against the 200 ms that types R and X take in FlashModeByControllerType.
  EXPECT_LT(timed([&] { code = item.MOD_EnableFlash(); }), 40ms);
  EXPECT_NE(code, -1);
  // The lock's own steps take their time; the wrapper adds no mode wait.
  code = item.MOD_DisableFlash();
  EXPECT_NE(code, -1);
}

TEST_F(SimulatedWrappers, CalibrationWaitsAndGivesUpAfterTenPolls) {
  {
    // The block releases the mutex before StartCalibration runs, since the simulated controller
    // works on this same state.
    std::lock_guard lock(controller.state->mutex);
    controller.state->calibrationTime = 0ms;
  }
  bool done = false;
  EXPECT_EQ(timed([&] { done = item.StartCalibration(); }), 1300ms);
  EXPECT_TRUE(done);
  {
    std::lock_guard lock(controller.state->mutex);
    controller.state->calibrationStuck = true;
  }
  // A calibration that never finishes takes 5000 ms longer than the one above, which is 500 ms for
  // each of the ten polls.
  EXPECT_EQ(timed([&] { done = item.StartCalibration(); }), 6300ms);
  EXPECT_FALSE(done);
}

}  // namespace
}  // namespace testprogram::testitem
