/*
 * Checks the panel test items without a real controller: what a fresh item reports about itself,
 * how it fails when it cannot measure, and the arithmetic behind the golden and reference values.
 * A table of expected rows drives the first part, with one item built for a row and compared by a
 * shared helper. The tests on ServedController share a fixture that describes one small frame
 * twice, in the device's fields and in its parameter model, and the two must agree. The last tests
 * need no device and feed hand-made frames or numbers straight to the statistics and gain
 * functions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "panel/electrical/golden_stats.h"
#include "panel/electrical/line_to_line.h"
#include "panel/electrical/noise_test.h"
#include "panel/electrical/open_short.h"
#include "panel/electrical/short_check.h"
#include "panel/touch/draw_bar.h"
#include "panel/touch/full_screen.h"
#include "panel/touch/local_min_flags.h"
#include "panel/touch/panel_shift.h"
#include "panel/touch/reference_gain.h"
#include "panel/touch/touch_panel.h"
#include "platform/virtual_clock.h"
#include "support/item_kind_rows.h"

namespace testprogram::testitem {
namespace {

using KindRow = testsupport::ItemKindRow;

// The one-argument constructor, which names the item "Default".
template <typename T>
testsupport::MakeItem maker() {
  // The device pointer is accepted only to fit the MakeItem signature and is then dropped, so an
  // item built here gets nothing but its type number.
  return [](std::uint32_t s, lv_device::LumivaneDevice*) { return std::make_unique<T>(s); };
}

// Expected for type numbers that have no description of their own, such as OpenShort 4, ShortCheck
// 4 and LineToLine 1 in the table below.
const char* const kBaseDescription = "TestItem is a basic test. It is intended to run basic operation.";

// Rows are filled by position: maker, type number, test name, label, full type text, description,
// default parameter string and two default numbers. The full type text is spelled out because it
// cannot be built from the name and label: the number of tabs varies, PanelShift writes "Panel
// Shift" with a space, and its type 3 has a longer text than its label. A swapped pair of strings
// would still compile, so keep the order when adding a row.
std::vector<KindRow> kindTable() {
  return {
      {maker<OpenShort>(), 0, "OpenShort", "Open Short - Avg", "OpenShort\t: Open Short - Avg",
       "Open Short test is intended to check bad contact on the CS and CD pins. It reads many raw "
       "data frames, and compute the average of the data per row and per column.",
       "8;0;0;0;0", 0, 0},
      {maker<OpenShort>(), 4, "TestItem", "New Item", "TestItem\t: New Item", kBaseDescription,
       "8;0;0;0;0", 0, 0},
      {maker<NoiseTest>(), 0, "NoiseTest", "ADC Level - Min", "NoiseTest\t\t: ADC Level - Min",
       "ADC level is intended to read raw data, and compute minimum value of each column's signal. "
       "Without touching the screen it gives the ADC level",
       "0;0;0", 0, 0},
      {maker<NoiseTest>(), 1, "NoiseTest", "ADC Level - Max", "NoiseTest\t\t: ADC Level - Max",
       "ADC level is intended to read raw data, and compute maximum value of each column's signal. "
       "Without touching the screen it gives the ADC level",
       "0;0;0", 0, 0},
      {maker<ShortCheck>(), 0, "ShortCheck", "Short Check - Std", "ShortCheck\t: Short Check - Std",
       "Short Check test is intended to check bad contact on the CS pins. It reads many raw data "
       "frames, and compute the standard deviation of the data per column.",
       "1;0;0;90;0;0;0;10;10;10;10;1;0;0;0", 0, 0},
      {maker<ShortCheck>(), 1, "ShortCheck", "Short Check - CD", "ShortCheck\t: Short Check - CD",
       "Short Check test is intended to check bad contact on the CD pins. It reads many raw data "
       "frames, and compute the averaged of the data per column.",
       "0;0;0;0;0;0;10;10;25;10;0;0;0;0", 0, 3000},
      {maker<ShortCheck>(), 2, "ShortCheck", "Short Check - CD use Disable Pin",
       "ShortCheck\t: Short Check - CD use Disable Pin",
       "Short Check test is intended to check bad contact on the CD pins use Disable Pin. It reads "
       "many raw data frames, and compute the averaged of the data per Enable column.",
       "1;0;0;0;0;0", 130, 65500},
      {maker<ShortCheck>(), 3, "ShortCheck", "Short Check - CS use Disable Pin(Ratio)",
       "ShortCheck\t: Short Check - CS use Disable Pin(Ratio)",
       "Short Check test is intended to check bad contact on the CS pins use Disable Pin. It reads "
       "many raw data frames, and compute the averaged of the data per Enable column. And use "
       "ratio between original raw data and raw data use disable pin to do shortcheck.",
       "0;0;0;0;1;0;0;0", 1.5, 130},
      {maker<ShortCheck>(), 5, "ShortCheck", "Short Check - CD use Disable Pin Merge",
       "ShortCheck\t: Short Check - CD use Disable Pin Merge",
       "Short Check test is intended to check bad contact on the CD pins use Disable Pin Merge. It "
       "reads many raw data frames, and compares rawdata by merging disable pin rawdata.",
       "8;0;0;0", 0, 0},
      {maker<ShortCheck>(), 4, "ShortCheck", "New Item", "ShortCheck\t: New Item",
       kBaseDescription, "1;0;0;90;0", 0, 0},
      {maker<LineToLine>(), 0, "LineToLine", "LineToLine - CD average diff",
       "LineToLine\t: LineToLine - CD average diff", "LineToLine - CD average diff.", "1;0;0;0",
       3000, 0},
      {maker<LineToLine>(), 1, "LineToLine", "New Item", "LineToLine\t: New Item",
       kBaseDescription, "", 3000, 0},
      {maker<TouchPanel>(), 0, "TouchPanel", "Calibration", "TouchPanel\t: Calibration",
       "Calibration is intended to calibration touch panel", "", 0, 0},
      {maker<TouchPanel>(), 1, "TouchPanel", "Show Touch Data", "TouchPanel\t: Show Touch Data",
       "Show Touch Data is intended to show touch finger information", "0", 1, 0},
      {maker<TouchPanel>(), 3, "TouchPanel", "Show Gaussian", "TouchPanel\t: Show Gaussian",
       "Show Gaussian is intended to show touch frame information", "", 15, 1},
      {maker<TouchPanel>(), 6, "TouchPanel", "Save Raw Data", "TouchPanel\t: Save Raw Data",
       "Save Raw Data is intended to save Raw Data of N frames to the CSV file", "0;0", 8, 0},
      {maker<TouchPanel>(), 7, "TouchPanel", "Local Min Check", "TouchPanel\t: Local Min Check",
       "Local Min Check is intended to check if the local minimal is ok", "8;100", 0, 0},
      {maker<TouchPanel>(), 8, "TouchPanel", "Remove Mask", "TouchPanel\t: Remove Mask",
       "Remove Mask Data in flash", "", 0, 0},
      {maker<TouchPanel>(), 9, "TouchPanel", "Set Mask", "TouchPanel\t: Set Mask",
       "Set Mask Data in flash", "", 0, 0},
      {maker<TouchPanel>(), 11, "TouchPanel", "Use Global Reference Image",
       "TouchPanel\t: Use Global Reference Image",
       "To speedup. Provide a reference image to be used in some test items.", "", 0, 0},
      {maker<DrawBar>(), 0, "DrawBar", "Draw Test", "DrawBar\t\t: Draw Test",
       "Draw Test is intended to verify that the touches on screen are well acquired.", "", 5, 5},
      {maker<DrawBar>(), 1, "DrawBar", "Draw Frame/Cross Advanced Test",
       "DrawBar\t\t: Draw Frame/Cross Advanced Test",
       "Draw Frame/Cross Advanced Test is intended to verify that the touches on screen are well "
       "acquired.",
       "", 5, 5},
      {maker<DrawBar>(), 2, "DrawBar", "Draw Frame/Cross Simple Test",
       "DrawBar\t\t: Draw Frame/Cross Simple Test",
       "Draw Frame/Cross Simple Test is intended to verify that the touches on screen are well "
       "acquired.",
       "", 5, 5},
      {maker<DrawBar>(), 3, "DrawBar", "Four Points Test", "DrawBar\t\t: Four Points Test",
       "Four Points Test is intended to verify that the touches on screen are well acquired.", "",
       5, 5},
      {maker<DrawBar>(), 4, "DrawBar", "Ten Fingers Test", "DrawBar\t\t: Ten Fingers Test",
       "Ten Fingers Test is intended to verify that the touches on screen are well acquired.", "",
       5, 5},
      {maker<PanelShift>(), 0, "PanelShift", "Measure Spots", "Panel Shift\t: Measure Spots",
       "Measure Spots test is intended to measure a possible shift between the display panel and "
       "the touch panel. Results will be displayed, and written to the device RAM.",
       "0;0", 0, 0},
      {maker<PanelShift>(), 1, "PanelShift", "Measure Edge Corner",
       "Panel Shift\t: Measure Edge Corner",
       "Measure Edge Corner test is intended to compute four edge corner between the display panel "
       "and the touch panel. Results will be displayed, and written to the device RAM.",
       "0;0", 0, 0},
      {maker<PanelShift>(), 2, "PanelShift", "Inverse Edge Corner",
       "Panel Shift\t: Inverse Edge Corner",
       "Inverse Edge Corner test is intended to inverse CALIBRATION_A[n], CALIBRATION_B[n] to four "
       "edge corner values.",
       "0;0", 0, 0},
      {maker<PanelShift>(), 3, "PanelShift", "Panel Shift",
       "Panel Shift\t: Measure, apply, and write to flash",
       "Panel Shift test is intended to measure a possible shift between the display panel and the "
       "touch panel. Results will be displayed, written to the device RAM, and in the flash.",
       "0;0", 0, 0},
  };
}

TEST(PanelItemKinds, NamesLabelsDescriptionsAndDefaults) {
  // Only type numbers with a row are visited, so a new type is not checked here until the table
  // gets one.
  for (const KindRow& row : kindTable()) testsupport::expectItemMatchesRow(row);
}

TEST(PanelItemKinds, AllThreeConstructorsAgree) {
  lv_device::LumivaneDevice device;
  // With more than one argument the type comes first and the position second: b is type 0 at
  // position 1. The name follows, then the device.
  OpenShort a(0), b(0, 1, ""), c(0, 2, "Mine", &device);
  EXPECT_EQ(b.get_Position(), 1);
  EXPECT_EQ(b.getTestName(), "");
  EXPECT_EQ(c.getLumivaneDevice(), &device);
  // Type text and default parameters must depend on the type alone, whichever constructor built
  // the item.
  for (const TestItem* item : {&a, &b, &c}) {
    EXPECT_EQ(item->get_Type(), "OpenShort\t: Open Short - Avg");
    EXPECT_EQ(item->get_StrValue(), "8;0;0;0;0");
  }
  DrawBar draw(1, 0, "d", &device, nullptr);
  EXPECT_EQ(draw.get_WindowHandle(), nullptr);
  // The handle is only compared as a pointer, so the address of any local will do.
  int marker = 0;
  draw.set_WindowHandle(&marker);
  EXPECT_EQ(draw.get_WindowHandle(), &marker);
  PanelShift shift(0, 0, "s", &device, nullptr);
  EXPECT_EQ(shift.get_TouchesPerSpot(), 150);
  EXPECT_FALSE(a.get_GoldenFile());
  EXPECT_FALSE(NoiseTest(0).get_GoldenFile());
}

TEST(PanelItemKinds, PreparationStoresTheSurfaceInTheControllerSlot) {
  lv_device::LumivaneDevice device;
  auto surface = std::make_shared<FullScreen>(1920, 1080, false, 0);
  OpenShort openShort(0, 0, "", &device);
  openShort.PrepareEnv(surface, 1920, 1080);
  // Pointers are compared, not contents: the slot must hold the very surface that was handed in,
  // not an equal one.
  EXPECT_EQ(device.m_FullScreen.get(), surface.get());
  EXPECT_EQ(openShort.screenWidth(), 1920);

  // The same surface is used again, so the slot is emptied first; otherwise the pointer left by
  // OpenShort would satisfy the next check even if ShortCheck stored nothing.
  device.m_FullScreen.reset();
  ShortCheck shortCheck(1, 0, "", &device);
  shortCheck.PrepareEnv(surface, 1920, 1080);
  EXPECT_EQ(device.m_FullScreen.get(), surface.get());

  // The touch-panel item makes its own surface of the size it is given, hidden.
  TouchPanel touch(1, 0, "", &device);
  // The size differs from the 1920 x 1080 of the surface passed in, so the width and height below
  // show which of the two sources the item followed.
  touch.PrepareEnv(surface, 800, 600);
  auto* made = dynamic_cast<FullScreen*>(device.m_FullScreen.get());
  // The cast gives null for an empty slot or another surface type, and the lines below dereference
  // the result, so the test has to stop here in that case.
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, surface.get());
  EXPECT_EQ(made->width(), 800);
  EXPECT_EQ(made->height(), 600);
  EXPECT_FALSE(made->isVisible());
  EXPECT_TRUE(made->closesOnEscape());
  EXPECT_FALSE(made->isCancelButtonVisible());
}

TEST(PanelItemKinds, LocalMinThresholdFromSettingOrParameterString) {
  TouchPanel item(7);
  // With nothing set, 100 agrees with the second field of the default string "8;100" that the
  // table lists for type 7.
  EXPECT_EQ(item.localMinThresholdPercent(), 100);
  item.set_StrValue("8;75");
  EXPECT_EQ(item.localMinThresholdPercent(), 75);
  // The call returns 100 although the threshold in force was 75 from the string, so its result is
  // not the effective value. From then on the 60 set here wins over the string.
  EXPECT_EQ(item.SetDefaultLocalMinThreshold(60), 100);
  EXPECT_EQ(item.localMinThresholdPercent(), 60);
}

// GoogleTest builds a new fixture for each test and runs SetUp before the body, so a test may
// alter the device or clear its parameters without affecting the others.
class ServedController : public ::testing::Test {
 protected:
  void SetUp() override {
    device.set_ControllerType("S");
    device.m_HidTouch->deviceAttached = true;
    device.set_DeviceBootReady(true);
    device.set_firmwareId(0x13302177);
    // The frame is 8 columns by 6 rows. Both window limits are inclusive: columns 1 to 6 and rows
    // 1 to 4 make a window of 6 x 4, or 24 values, which the reference capture tests rely on for
    // their array sizes.
    device.m_FrameWidth = 8;
    device.m_FrameHeight = 6;
    device.m_FirstCS = 1;
    device.m_LastCS = 6;
    device.m_FirstCD = 1;
    device.m_LastCD = 4;
    // The parameter model describes the same frame and window.
    ASSERT_TRUE(device.m_Parameters.create_default_config());
    // These repeat the numbers set on the device above, so change both together. The reference
    // capture takes its window from this model: a later test clears it and gets an error while the
    // device fields are still set.
    for (const auto& [name, value] : {std::pair{"Phy_Frmbuf_W", 8}, {"Phy_Frmbuf_H", 6}, {"Phy_X1", 1},
                                      {"Phy_Xn", 6}, {"Phy_Y1", 1}, {"Phy_Yn", 4}})
      device.m_Parameters.set(name, value);
  }
  // Member order matters. The clock must exist before scoped takes it, and the device, declared
  // last, is built last and destroyed first, so it lives wholly within the lifetime of scoped.
  platform::VirtualClock clock;
  platform::ScopedClock scoped{clock};
  lv_device::LumivaneDevice device;
};

TEST_F(ServedController, UnbuiltTestsFailAndNeverPass) {
  // The items hold a plain pointer to the fixture's device. The vector is local to the test body,
  // so the items are gone before the device is.
  std::vector<std::unique_ptr<TestItem>> items;
  items.push_back(std::make_unique<OpenShort>(0, 0, "", &device));
  items.push_back(std::make_unique<NoiseTest>(1, 0, "", &device));
  items.push_back(std::make_unique<ShortCheck>(2, 0, "", &device));
  items.push_back(std::make_unique<LineToLine>(0, 0, "", &device));
  items.push_back(std::make_unique<TouchPanel>(1, 0, "", &device));
  items.push_back(std::make_unique<TouchPanel>(7, 0, "", &device));
  items.push_back(std::make_unique<DrawBar>(0, 0, "", &device, nullptr));
  items.push_back(std::make_unique<PanelShift>(0, 0, "", &device, nullptr));
  for (auto& item : items) {
    // Names the item in any failure message, since the same three expectations run for each of
    // them.
    SCOPED_TRACE(item->get_Type());
    item->Execute();
    EXPECT_EQ(item->getState(), t_TState::Fail);
    EXPECT_EQ(item->get_Errorcode(), 1099u);
    // Only this part of the message is fixed, so the text around it may differ between items.
    EXPECT_NE(item->get_ErrorMsg().find("not available on this station"), std::string::npos);
  }
}

TEST_F(ServedController, DefaultLocalMinModeKeepsTheProgressBar) {
  // This flag lives outside the fixture, so a new fixture does not reset it. It is cleared right
  // after Execute, before the expectations, to keep later tests in the normal mode.
  defaultLocalMin = true;
  TouchPanel item(7, 0, "Local Min Check", &device);
  auto bar = std::make_shared<ProgressBar>();
  bar->setMaximum(30);
  // A value that is neither zero nor the maximum shows up a bar that was reset as well as one that
  // was run to its end.
  bar->setValue(12);
  item.DefProgress(bar, std::make_shared<RichTextBox>());
  item.Execute();
  defaultLocalMin = false;
  EXPECT_EQ(bar->value(), 12);
  EXPECT_EQ(item.getState(), t_TState::Fail);
  EXPECT_EQ(item.get_Errorcode(), 1099u);
  // The heading must not reach the console in this mode, although the item carries that name.
  EXPECT_EQ(item.getConsole().find("Local Min Check ..."), std::string::npos);
  // An unbuilt mode must not claim the controller timed out.
  EXPECT_FALSE(dftLocalMinTimeout.load());
}

TEST_F(ServedController, ReferenceCaptureWithoutAFrameFails) {
  // Both arrays have the right size, 24 values for the window and 48 for the frame, so the capture
  // gets past the size check and fails for want of a frame, with 2704 rather than 2703.
  std::vector<std::uint16_t> window(6 * 4, 7), all(8 * 6, 7);
  std::int32_t shared = 0;
  TouchPanel item(11, 0, "", &device);
  int started = 0, stopped = 0;
  item.EventStartRun.add([&](TestItem&) { ++started; });
  item.EventStopRun.add([&](TestItem&) { ++stopped; });
  item.SetInitRefImage(window, all, shared);
  item.Execute();
  EXPECT_EQ(item.getState(), t_TState::Fail);
  EXPECT_EQ(item.get_Errorcode(), 2704u);
  EXPECT_EQ(item.get_ErrorMsg(), "Get Image Data Is Error");
  // The shared value must stay as the caller set it when the capture fails.
  EXPECT_EQ(shared, 0);
  // A failing run still raises one start and one stop event, so a listener that pairs them stays
  // in step.
  EXPECT_EQ(started, 1);
  EXPECT_EQ(stopped, 1);
}

TEST_F(ServedController, ReferenceCaptureRefusesArraysOfTheWrongSize) {
  // The window array has 3 values where 24 are needed, while the frame array is right, so the
  // window alone causes the refusal.
  std::vector<std::uint16_t> window(3, 0), all(8 * 6, 0);
  std::int32_t shared = 0;
  TouchPanel item(11, 0, "", &device);
  item.SetInitRefImage(window, all, shared);
  // The method is called directly, not through Execute. It returns 999 for each refusal in this
  // test, and only the error code tells the causes apart.
  EXPECT_EQ(item.UseGlobalReferenceImage(), 999);
  EXPECT_EQ(item.get_Errorcode(), 2703u);
  EXPECT_EQ(shared, 0);

  // This item never receives arrays through SetInitRefImage, which has its own code, 2701.
  TouchPanel unhanded(11, 0, "", &device);
  EXPECT_EQ(unhanded.UseGlobalReferenceImage(), 999);
  EXPECT_EQ(unhanded.get_Errorcode(), 2701u);

  std::vector<std::uint16_t> rightWindow(6 * 4, 0);
  // With the model emptied the window size cannot be known. The arrays have the sizes that were
  // right before, so 2702 comes from the missing window and not from a mismatch.
  device.m_Parameters.clear();
  TouchPanel unknownWindow(11, 0, "", &device);
  unknownWindow.SetInitRefImage(rightWindow, all, shared);
  EXPECT_EQ(unknownWindow.UseGlobalReferenceImage(), 999);
  EXPECT_EQ(unknownWindow.get_Errorcode(), 2702u);
  EXPECT_EQ(shared, 0);
}

TEST_F(ServedController, GoldenCapturesFailWhenNoFrameComes) {
  NoiseTest noise(0, 0, "", &device);
  int started = 0;
  noise.EventStartRun.add([&](TestItem&) { ++started; });
  EXPECT_FALSE(noise.NoiseGolden());
  EXPECT_EQ(started, 1);
  const std::string tail = ">>Golden Sample, Get Image Data Is Error !!\r\n";
  // Without this stop, a console shorter than the tail would make the unsigned subtraction below
  // wrap round, and substr would throw instead of reporting a plain failure.
  ASSERT_GE(noise.getConsole().size(), tail.size());
  EXPECT_EQ(noise.getConsole().substr(noise.getConsole().size() - tail.size()), tail);
  // A failed capture must leave zeros in the golden tables, not partial results.
  EXPECT_EQ(noise.get_CS_Golden(0, 1), 0);

  OpenShort openShort(0, 1, "", &device);
  EXPECT_FALSE(openShort.OpenShortGolden());
  EXPECT_EQ(openShort.get_CS_Golden(0, 1), 0);
  EXPECT_EQ(openShort.get_CD_Golden(1, 1), 0);
  EXPECT_EQ(openShort.get_Raw_Golden(0, 1, 1), 0);
}

TEST_F(ServedController, GoldenCaptureRefusesAWindowOutsideTheFrame) {
  device.m_LastCS = 8;  // one past the frame's last column
  OpenShort openShort(0, 1, "", &device);
  EXPECT_FALSE(openShort.OpenShortGolden());
  // The capture also returns false when no frame arrives, so the console text is what proves that
  // the window was the reason.
  EXPECT_NE(openShort.getConsole().find("does not fit the frame"), std::string::npos);
}

// In row-major order this window covers indices 1, 2, 5 and 6 of the 12 values. Columns 0 and 3
// and row 2 lie outside, so the tests can put values there that would spoil the results if they
// were counted.
lv_device::FrameGeometry smallWindow() {
  return {.width = 4, .height = 3, .firstCS = 1, .lastCS = 2, .firstCD = 0, .lastCD = 1};
}

TEST(GoldenStatistics, AveragesAndDeviationsByAbsoluteChannel) {
  OpenShortStatistics stats(smallWindow());
  // Row-major 4 x 3; the window is columns 1..2, rows 0..1.
  stats.add({0, 10, 20, 0,  //
             0, 30, 40, 0,  //
             9, 9, 9, 9});
  // Only row 1 differs from the first frame, each value being 20 higher, so deviation over time
  // appears there and must be zero in row 0.
  stats.add({0, 10, 20, 0,  //
             0, 50, 60, 0,  //
             9, 9, 9, 9});
  // Results are indexed by the channel's number in the frame, not by its place in the window: the
  // first window column is entry 1, and entry 0 stays zero.
  const auto t = stats.tables();
  EXPECT_EQ(t.csAvg[1], 25);  // 10,30,10,50
  EXPECT_EQ(t.csAvg[2], 35);  // 20,40,20,60
  EXPECT_EQ(t.csAvg[0], 0);   // outside the window
  EXPECT_EQ(t.cdAvg[0], 15);  // 10,20,10,20
  EXPECT_EQ(t.cdAvg[1], 45);  // 30,40,50,60
  // The values 10, 20, 10, 20 each lie 5 from their mean of 15, which gives exactly 5 when the
  // squares are divided by the number of values.
  EXPECT_EQ(t.cdStd[0], 5);
  // The raw tables use kGoldenSenseChannels as the row stride, not the frame width of 4. Row 1,
  // column 1 held 30 and 50, hence the mean of 40.
  EXPECT_EQ(t.rawAvg[1 * kGoldenSenseChannels + 1], 40);
  // Dividing by the number of values gives 10 for 30 and 50; dividing by one less would give about
  // 14.
  EXPECT_EQ(t.rawStd[1 * kGoldenSenseChannels + 1], 10);
  EXPECT_EQ(t.rawStd[0 * kGoldenSenseChannels + 1], 0);
  EXPECT_EQ(t.rawAvg[2 * kGoldenSenseChannels + 1], 0);  // row 2 is outside
}

TEST(GoldenStatistics, SenseMinimumAndMaximumOverTheWindowRows) {
  // The ones in row 2 are lower than anything in the window, so a loop running one row too far
  // would give minima of 1 instead of 10 and 40.
  const auto mm = MeasureSenseMinMax(smallWindow(), {0, 10, 70, 0,  //
                                                     0, 30, 40, 0,  //
                                                     1, 1, 1, 1});
  EXPECT_EQ(mm.min[1], 10);
  EXPECT_EQ(mm.max[1], 30);
  EXPECT_EQ(mm.min[2], 40);
  EXPECT_EQ(mm.max[2], 70);
  EXPECT_EQ(mm.min[3], 0);
  // A short frame measures nothing rather than reading past its end.
  const auto none = MeasureSenseMinMax(smallWindow(), {1, 2, 3});
  // Three values cannot fill a 4 x 3 frame. Column 1 does have a value here, 2, but the result
  // must still be zero: a short frame is dropped whole.
  EXPECT_EQ(none.max[1], 0);
}

TEST(ReferenceGainRule, ScalesOnlyForTheListedConfigurations) {
  struct Case {
    std::int32_t algo, cfg;
    std::uint16_t raw, expected;
  };
  // In the algo word the high byte is the gain and the low byte the shift. The first case gives
  // 2000 >> 7, which is 15.6 cut to 15. In the third, 65535 * 255 >> 7 is 130558, too large for 16
  // bits, so the product needs a wider type and the result is capped at 65535. In the last three,
  // one condition each is not met and the raw value comes back unchanged.
  const Case cases[] = {
      {0x0207, 2, 1000, 15},      // gain 2, shift 7: 1000 * 2 >> 7
      {0x8007, 5, 1000, 1000},    // gain 128: unity
      {0xFF07, 7, 65535, 65535},  // limited to 0xFFFF
      {0x0207, 3, 1000, 1000},    // configuration 3 keeps raw values
      {0x0206, 2, 1000, 1000},    // shift other than 7
      {0x0007, 2, 1000, 1000},    // gain 0
  };
  for (const Case& c : cases) {
    // The trace prints the word in decimal, so 0x0207 appears as 519. Two cases share it and
    // differ in configuration; their expected values, 15 and 1000, tell them apart.
    SCOPED_TRACE(c.algo);
    EXPECT_EQ(MakeReferenceGain(c.algo, c.cfg).apply(c.raw), c.expected);
  }
}

}  // namespace
}  // namespace testprogram::testitem
