#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "sim/touch_script.h"
#include "tests/device/controller/sim_fixture.h"

namespace lv_device {
namespace {

using testing::SimController;

// Stands in for the touch interface's report reader: puts one report in its input buffer.
void deliver(SimController& s, const std::vector<std::uint8_t>& report) {
  auto& hid = *s.device.m_HidTouch;
  // Holds the mutex for both steps, so the buffer cannot be read half filled. Zeroing first keeps
  // the tail of a longer earlier report from showing behind a shorter one.
  std::lock_guard lock(hid.inputMutex);
  std::fill(hid.inputBuffer.begin(), hid.inputBuffer.end(), std::uint8_t{0});
  std::copy_n(report.begin(), std::min(report.size(), hid.inputBuffer.size()), hid.inputBuffer.begin());
}

TEST(TouchesSim, TypeS62ByteReport) {
  SimController s("S");
  ASSERT_TRUE(s.attachIdentified());
  ASSERT_EQ(s.device.m_HidTouch->getInBufLen(), 62);
  const std::vector<sim::ScriptedContact> contacts{{4, 1000, 2000, true}, {6, 30000, 100, false}};
  deliver(s, sim::encodeTouch62(contacts));
  TouchesContainer c(s.device.nTouchesMax());
  ASSERT_TRUE(s.device.ControllerGetTouches(c));
  EXPECT_EQ(c.nTotal, 2);
  EXPECT_EQ(c.touches[0].ID, 4);
  EXPECT_TRUE(c.touches[0].tipsw);
  EXPECT_EQ(c.touches[0].xu, 1000);
  EXPECT_EQ(c.touches[1].ID, 6);
  EXPECT_FALSE(c.touches[1].tipsw);
  EXPECT_EQ(c.touches[1].xu, 30000);
}

TEST(TouchesSim, GenericLayoutLongerThanTheReportHasNoReportToSend) {
  // Two 5-byte contacts, the time stamp at byte 11 and the count at byte 13
  // need 14 bytes; a 12-byte report cannot carry them.
  const std::vector<sim::ScriptedContact> contacts{{1, 100, 100}};
  EXPECT_EQ(sim::encodeGenericReports(contacts, 2, 5, 77, 14).size(), 1U);
  EXPECT_TRUE(sim::encodeGenericReports(contacts, 2, 5, 77, 12).empty());
}

TEST(TouchesSim, GenericFormWithContinuationAndOneReadPerReport) {
  SimController s("Sgen");
  // Set before identification, which is when the device learns it. Three contacts at two per
  // report then make the two reports expected below.
  s.sim_.state->identity.nTouchPerReport = 2;
  ASSERT_TRUE(s.attachIdentified());
  ASSERT_EQ(s.device.NTouchPerReport(), 2);
  const std::vector<sim::ScriptedContact> contacts{{1, 100, 100}, {2, 200, 200}, {3, 300, 300}};
  const auto reports = sim::encodeGenericReports(contacts, 2, 5, 77,
                                                 static_cast<std::size_t>(s.device.m_HidTouch->getInBufLen()));
  ASSERT_EQ(reports.size(), 2U);
  TouchesContainer c(s.device.nTouchesMax());
  deliver(s, reports[0]);
  ASSERT_TRUE(s.device.ControllerGetTouches(c));
  EXPECT_EQ(c.nTotal, 3);
  EXPECT_EQ(c.TimeStamp, 77);
  // The same report read again finds report id 0.
  EXPECT_FALSE(s.device.ControllerGetTouches(c));
  deliver(s, reports[1]);
  ASSERT_TRUE(s.device.ControllerGetTouches(c));
  EXPECT_EQ(c.nTotal, 4);  // continuation adds what it carries
  EXPECT_EQ(c.touches[2].ID, 3);
  EXPECT_EQ(c.touches[2].xu, 300);
}

TEST(TouchesSim, RefusedTypesDecodeNothing) {
  SimController s("R");
  ASSERT_TRUE(s.attachIdentified());
  // A container of ten slots rules out a size refusal, leaving the type R as the reason for false.
  TouchesContainer c(10);
  EXPECT_FALSE(s.device.ControllerGetTouches(c));
}

}  // namespace
}  // namespace lv_device
