/*
 * Reads whole frames through the device object from a simulated controller and compares them with
 * what its panel model produced. The order is fixed: identify, set the frame parameters, let
 * ResizeArrays derive size, window and buffer, then call ControllerGetImg with a buffer of that
 * size. The panel's content depends on the frame number, so a comparison needs the number that was
 * served. Type S and protocol 2 fetch a frame on request, while type T takes it from a running
 * stream.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "device/controller/controller_protocol.h"
#include "tests/device/controller/sim_fixture.h"

namespace lv_device {
namespace {

using testing::SimController;
using Kind = sim::Controller::LoggedReport::Kind;

// Leaves a border of one node on each side of the window: with w = 64, Phy_X1 is 1 and Phy_Xn is
// 62. Phy_X0 and Phy_Y0 differ from the X1 and Y1 values so that a test can tell which pair was
// used.
void setFrameParameters(SimController& s, std::int32_t w, std::int32_t h) {
  s.addParameter("Phy_Frmbuf_W", w);
  s.addParameter("Phy_Frmbuf_H", h);
  s.addParameter("Phy_X0", 0);
  s.addParameter("Phy_X1", 1);
  s.addParameter("Phy_Xn", w - 2);
  s.addParameter("Phy_Y0", 0);
  s.addParameter("Phy_Y1", 1);
  s.addParameter("Phy_Yn", h - 2);
  s.addParameter("USB_DBG_CFG", 0);
}

TEST(FramesSim, TypeSFrameOf64x40TakesOneRequestAnd101Chunks) {
  SimController s("S");
  ASSERT_TRUE(s.attachIdentified());
  s.sim_.state->panel.resize(64, 40);
  setFrameParameters(s, 64, 40);
  ASSERT_EQ(s.device.ResizeArrays(), ResizeResult::Done);
  // The 2560 nodes take 5120 bytes at two bytes each, and the buffer is 520 bytes larger. The
  // request asks for the whole buffer: 5640 is 0x1608, sent low byte first as 08 16.
  EXPECT_EQ(s.device.m_rawDataBufSize, 5640U);
  EXPECT_EQ(s.device.m_FirstCS, 1);
  EXPECT_EQ(s.device.m_LastCS, 62);
  EXPECT_EQ(s.device.m_LastCD, 38);

  s.sim_.core->clearLog();
  std::vector<std::uint16_t> frame(64 * 40, 0);
  ASSERT_TRUE(s.device.ControllerGetImg(frame, true));
  EXPECT_EQ(frame, s.sim_.state->panel.frame(s.sim_.state->lastFrameNumber));

  int requests = 0;
  int chunks = 0;
  for (const auto& r : s.sim_.core->log()) {
    if (r.kind == Kind::SetFeature && r.bytes[0] == 6) {
      ++requests;
      // Request report written out by hand: id 6, code 0x64, count 5640 at bytes 4-7.
      const std::vector<std::uint8_t> expected{0x06, 0x64, 0x00, 0x00, 0x08, 0x16, 0x00, 0x00};
      EXPECT_EQ(std::vector<std::uint8_t>(r.bytes.begin(), r.bytes.begin() + 8), expected);
    }
    if (r.kind == Kind::GetFeature && r.bytes[0] == 7) ++chunks;
  }
  EXPECT_EQ(requests, 1);
  // 5640 bytes at 56 a chunk fill 100 chunks and leave 40 bytes, which need one more.
  EXPECT_EQ(chunks, 101);
}

TEST(FramesSim, EveryPanelKindArrivesExactly) {
  for (auto kind : {sim::PanelKind::Good, sim::PanelKind::NoPanel, sim::PanelKind::Open,
                    sim::PanelKind::Short, sim::PanelKind::Noisy}) {
    SimController s("S");
    ASSERT_TRUE(s.attachIdentified());
    s.sim_.state->panel = sim::PanelModel(kind, 64, 40);
    setFrameParameters(s, 64, 40);
    ASSERT_EQ(s.device.ResizeArrays(), ResizeResult::Done);
    std::vector<std::uint16_t> frame(64 * 40, 0);
    // The second read shows that nothing is left over from the first that would shift or mix the
    // next frame.
    for (int n = 0; n < 2; ++n) {
      ASSERT_TRUE(s.device.ControllerGetImg(frame, true));
      EXPECT_EQ(frame, s.sim_.state->panel.frame(s.sim_.state->lastFrameNumber));
    }
  }
}

TEST(FramesSim, FailedReadIsNotAFrame) {
  SimController s("S");
  ASSERT_TRUE(s.attachIdentified());
  s.sim_.state->panel.resize(64, 40);
  setFrameParameters(s, 64, 40);
  ASSERT_EQ(s.device.ResizeArrays(), ResizeResult::Done);
  std::vector<std::uint16_t> frame(64 * 40, 0xBEEF);
  // The buffer is prefilled so that a partly copied frame would show. After one lost chunk the
  // call must fail and leave the caller's data alone.
  s.sim_.core->dropNextChunk();
  EXPECT_FALSE(s.device.ControllerGetImg(frame, true));
  EXPECT_EQ(frame[0], 0xBEEF);
}

TEST(FramesSim, SizeLimitsAndTheFatalStop) {
  struct Case {
    std::int32_t w, h;
    bool fatal;
  };
  const Case cases[] = {{63, 1, true}, {8, 8, false}, {128, 80, false}, {10241, 1, true}};
  for (const auto& c : cases) {
    // A fresh device for each size keeps m_FatalStop and the notices of one case out of the next.
    SimController s("S");
    ASSERT_TRUE(s.attachIdentified());
    setFrameParameters(s, c.w, c.h);
    const auto result = s.device.ResizeArrays();
    EXPECT_EQ(result == ResizeResult::Fatal, c.fatal) << c.w << " x " << c.h;
    EXPECT_EQ(s.device.m_FatalStop.load(), c.fatal);
    if (c.fatal) {
      ASSERT_EQ(s.notices.size(), 1U);
      EXPECT_EQ(s.notices[0].text, "Error in reading important parameters. Please restart the GUI.");
      EXPECT_EQ(s.notices[0].caption, "Lumivane GUI - Message");
    } else {
      EXPECT_TRUE(s.notices.empty());
      EXPECT_EQ(s.device.m_Image.size(), static_cast<std::size_t>(c.w * c.h));
    }
  }
}

TEST(FramesSim, ZeroWidthGivesTheDefaultFrame) {
  SimController s("S");
  ASSERT_TRUE(s.attachIdentified());
  // The zero width replaces the whole size, so the height of 40 is not used either.
  setFrameParameters(s, 0, 40);
  ASSERT_EQ(s.device.ResizeArrays(), ResizeResult::Done);
  EXPECT_EQ(s.device.m_FrameWidth, 48);
  EXPECT_EQ(s.device.m_FrameHeight, 32);
}

TEST(FramesSim, OlderFirmwareTakesTheOtherWindowParameters) {
  SimController s("S");
  ASSERT_TRUE(s.attachIdentified());
  setFrameParameters(s, 64, 40);
  // Up to 0x13221065 the window runs from Phy_X0 to Phy_X1, here 0 to 1. From 0x13221066 on it
  // runs from Phy_X1 to Phy_Xn, here 1 to 62. ResizeArrays must be called again after the
  // identifier changes, since it derives the window.
  s.device.set_firmwareId(0x13221065);
  ASSERT_EQ(s.device.ResizeArrays(), ResizeResult::Done);
  EXPECT_EQ(s.device.m_FirstCS, 0);
  EXPECT_EQ(s.device.m_LastCS, 1);
  s.device.set_firmwareId(0x13221066);
  ASSERT_EQ(s.device.ResizeArrays(), ResizeResult::Done);
  EXPECT_EQ(s.device.m_FirstCS, 1);
  EXPECT_EQ(s.device.m_LastCS, 62);
}

TEST(FramesSim, Protocol2FrameByRequestAndBulkRead) {
  SimController s("S2");
  ASSERT_TRUE(s.attachIdentified());
  // No frame parameters are set here: protocol 2 gets its 48 x 32 size without them.
  ASSERT_EQ(s.device.ResizeArrays(), ResizeResult::Done);
  std::vector<std::uint16_t> frame(48 * 32, 0);
  ASSERT_TRUE(s.device.ControllerGetImg(frame, true));
  EXPECT_EQ(frame, s.sim_.state->panel.frame(s.sim_.state->lastFrameNumber));
  s.sim_.state->panel.resize(40, 32);  // the controller now reports another size
  std::vector<std::uint16_t> again(48 * 32, 0);
  // The reply now says 40 x 32 while the arrays still expect 48 x 32. Taking its nodes would put
  // them in the wrong rows, so the frame is refused.
  EXPECT_FALSE(s.device.ControllerGetImg(again, true));
}

TEST(FramesSim, TypeTFrameComesFromTheVendorStream) {
  SimController s("T");
  ASSERT_TRUE(s.attach());
  ASSERT_TRUE(s.attachVendor());
  s.device.readDeviceID();
  setFrameParameters(s, 48, 32);
  ASSERT_EQ(s.device.ResizeArrays(), ResizeResult::Done);
  // Must come before ControllerGetImg, which takes type T frames from the open stream.
  s.device.ControllerStartDebugInterface();
  ASSERT_TRUE(s.device.DebugInterfaceOpen());
  std::vector<std::uint16_t> frame(48 * 32, 0);
  ASSERT_TRUE(s.device.ControllerGetImg(frame, true));
  bool matched = false;
  {
    // The stream keeps serving frames on its own thread meanwhile.
    std::lock_guard lock(s.sim_.state->mutex);
    // By now the stream may be past the frame that was read, so lastFrameNumber cannot be trusted
    // and the served numbers are tried in turn. The lock keeps the count and the panel steady
    // during the search and is released before the stop below.
    for (std::uint32_t n = 0; n <= s.sim_.state->framesServed && !matched; ++n) {
      matched = frame == s.sim_.state->panel.frame(n);
    }
  }
  EXPECT_TRUE(matched);
  s.device.ControllerStopDebugInterface();
}

}  // namespace
}  // namespace lv_device
