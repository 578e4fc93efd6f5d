// The touch-panel kind's global reference image on the simulated controller:
// the values it hands on are the simulated frame's, cell by cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "panel/touch/touch_panel.h"
#include "tests/device/controller/sim_fixture.h"

namespace testprogram::testitem {
namespace {

TEST(ReferenceCaptureSim, ImagesHoldTheSimulatedFrameRowByRowUnderTheGain) {
  lv_device::testing::SimController s("S");
  ASSERT_TRUE(s.attachIdentified());
  lv_device::LumivaneDevice& device = s.device;
  ASSERT_TRUE(device.m_Parameters.create_default_config());
  // A 48 x 32 frame; the window of columns 3..40 and rows 2..20 is wider than
  // high, so that a window read transposed cannot match.
  for (const auto& [name, value] :
       {std::pair{"Phy_Frmbuf_W", 48}, {"Phy_Frmbuf_H", 32}, {"Phy_X1", 3}, {"Phy_Xn", 40},
        {"Phy_Y1", 2}, {"Phy_Yn", 20}, {"ALGO_RSVD7", 0xFF07}, {"LVS_CFG", 2}})
    device.m_Parameters.set(name, value);
  ASSERT_EQ(device.ResizeArrays(), lv_device::ResizeResult::Done);
  device.set_DeviceBootReady(true);

  std::vector<std::uint16_t> all(48 * 32, 0), window(38 * 19, 0);
  std::int32_t shared = 0;
  TouchPanel item(11, 0, "Use Global Reference Image", &device);
  item.SetInitRefImage(window, all, shared);
  item.Execute();
  ASSERT_EQ(item.getState(), t_TState::Pass) << item.get_ErrorMsg();
  EXPECT_EQ(shared, 1);

  const std::vector<std::uint16_t> frame = s.sim_.state->panel.frame(s.sim_.state->lastFrameNumber);
  // Gain 0xFF with shift 7: each value times 255, shifted right by 7, at most 65535.
  const auto scaled = [](std::uint16_t v) { return static_cast<std::uint16_t>(std::min(v * 255 >> 7, 65535)); };
  for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], scaled(frame[i])) << "node " << i;
  // Window cell k is row 2 + k / 38, column 3 + k % 38 of the frame.
  EXPECT_EQ(window[0], scaled(frame[2 * 48 + 3]));
  EXPECT_EQ(window[1], scaled(frame[2 * 48 + 4]));
  EXPECT_EQ(window[37], scaled(frame[2 * 48 + 40]));
  EXPECT_EQ(window[38], scaled(frame[3 * 48 + 3]));
  EXPECT_EQ(window.back(), scaled(frame[20 * 48 + 40]));
  for (std::size_t k = 0; k < window.size(); ++k)
    ASSERT_EQ(window[k], scaled(frame[(2 + k / 38) * 48 + 3 + k % 38])) << "window cell " << k;
}

}  // namespace
}  // namespace testprogram::testitem
