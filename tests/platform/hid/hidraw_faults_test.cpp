// The hidraw backend on a fake kernel node: each fault a real controller and a
// real kernel would show, one test each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <thread>
#include <utility>

#include "platform/hid/hidraw_host.h"
#include "platform/virtual_clock.h"
#include "support/hid_descriptors.h"
#include "support/fake_hidraw.h"

using namespace std::chrono_literals;

namespace {

using fakehid::FakeHidraw;

// Members are built in this order and destroyed in reverse: the clock stands before the
// ScopedClock that refers to it, and the fake kernel outlives the host made from it.
class HidrawFaults : public ::testing::Test {
 protected:
  void plug(const std::string& devnode, const std::vector<std::uint8_t>& descriptor,
            int openErrno = 0) {
    // With openErrno at 0 the node opens; another value, such as EACCES, leaves it listed by
    // enumerate() while open() fails with that error.
    auto spec = fakehid::controllerNode(devnode, descriptor);
    spec.openErrno = openErrno;
    kernel.addNode(spec);
  }

  platform::VirtualClock clock;
  platform::ScopedClock scopedClock{clock};
  FakeHidraw kernel;
  std::unique_ptr<hid::Host> host = hid::makeHidrawHost(kernel);
};

TEST_F(HidrawFaults, OutputReportsGoOutOnAKernelThatNeverReportsPollOut) {
  kernel.setFlavour({.reportsPollOut = false});
  plug("/dev/hidraw2", fakehid::kTouchOnly);
  auto writer = host->open("/dev/hidraw2", hid::Access::Write);
  ASSERT_TRUE(writer);
  const std::vector<std::uint8_t> command = {0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(writer->writeOutput(command, 200ms));
  ASSERT_EQ(kernel.writes("/dev/hidraw2").size(), 1u);
  EXPECT_EQ(kernel.writes("/dev/hidraw2")[0], command);
  // hidraw offers no write readiness; nothing waits for one.
  EXPECT_EQ(kernel.pollsForOutput(), 0);
}

TEST_F(HidrawFaults, InputOfAnInterfaceWithoutReportIdsGetsReportIdZeroInFront) {
  plug("/dev/hidraw4", fakehid::kVendorWithoutIds);
  auto reader = host->open("/dev/hidraw4", hid::Access::Read);
  ASSERT_TRUE(reader);
  // The device sends its eight data bytes; hidraw hands them on as they came.
  kernel.pushInput("/dev/hidraw4", {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
  // Nine bytes hold the id and eight data bytes. The 0xEE filling shows that readInput itself
  // wrote the leading 0x00 and did not merely leave the buffer as it was.
  std::vector<std::uint8_t> report(9, 0xEE);
  const auto got = reader->readInput(report, 200ms);
  ASSERT_EQ(got.status, hid::ReadStatus::Ok);
  EXPECT_EQ(got.bytes, 9u);
  EXPECT_EQ(report,
            (std::vector<std::uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
}

TEST_F(HidrawFaults, UsbStringsServeTwoThreadsOverOneLink) {
  plug("/dev/hidraw2", fakehid::kTouchOnly);
  // String 128: length 6, type 3, then four text bytes.
  kernel.setUsbString(128, {0x06, 0x03, 'A', 0x00, 'B', 0x00});
  auto handle = host->open("/dev/hidraw2", hid::Access::None);
  ASSERT_TRUE(handle);
  std::mutex m;
  std::vector<bool> results;
  const auto reader = [&] {
    for (int i = 0; i < 4; ++i) {
      std::array<std::uint8_t, hid::kIndexedStringBytes> raw{};
      // The two header bytes are stripped, so 'A' lands at raw[0] and 'B' at raw[2], two bytes to
      // a character. The lock is taken after the call and guards the results alone, which lets the
      // two threads' calls overlap.
      const bool ok = handle->indexedString(128, raw);
      std::lock_guard guard(m);
      results.push_back(ok && raw[0] == 'A' && raw[2] == 'B');
    }
  };
  std::thread ui(reader);
  std::thread run(reader);
  ui.join();
  run.join();
  EXPECT_EQ(results, std::vector<bool>(8, true));
  // Two threads with four reads make eight results, yet the USB device was opened once.
  EXPECT_EQ(kernel.usbOpens(), 1);
  EXPECT_EQ(kernel.violations(), std::vector<std::string>{});
}

// Both kernels hang up an unplugged node only after the reports that came
// before; the read after the last one answers EIO.
TEST_F(HidrawFaults, ReportsThatCameBeforeAnUnplugAreReadThenTheNodeIsGone) {
  for (const bool newKernel : {true, false}) {
    SCOPED_TRACE(newKernel ? "a kernel that reports POLLOUT" : "a kernel before the 2020 fix");
    kernel.setFlavour({.reportsPollOut = newKernel});
    const std::string node = newKernel ? "/dev/hidraw2" : "/dev/hidraw3";
    plug(node, fakehid::kTouchOnly);
    auto reader = host->open(node, hid::Access::Read);
    ASSERT_TRUE(reader);
    std::vector<std::uint8_t> first(62, 0x11), last(62, 0x22);
    first[0] = last[0] = 0x01;
    kernel.pushInput(node, first);
    kernel.pushInput(node, last);
    kernel.removeNode(node);
    std::vector<std::uint8_t> report(62);
    for (const auto& sent : {first, last}) {
      const auto got = reader->readInput(report, 200ms);
      ASSERT_EQ(got.status, hid::ReadStatus::Ok);
      EXPECT_EQ(report, sent);
    }
    EXPECT_EQ(reader->readInput(report, 200ms).status, hid::ReadStatus::Gone);
  }
}

// The USB driver takes a report descriptor of HID_MAX_DESCRIPTOR_SIZE (4096)
// bytes, but HIDIOCGRDESC hands over at most 4095; sysfs holds the whole copy.
TEST_F(HidrawFaults, AReportDescriptorOfTheFullSizeIsReadFromItsSysfsCopy) {
  // kTouchOnly behind long items (0xFE, size, tag, data), which size no report.
  std::vector<std::uint8_t> descriptor;
  const std::size_t padding = 4096 - fakehid::kTouchOnly.size();
  for (std::size_t left = padding; left > 0;) {
    const std::size_t item = left > 258 ? std::min<std::size_t>(258, left - 3) : left;
    descriptor.insert(descriptor.end(), {0xFE, static_cast<std::uint8_t>(item - 3), 0xF0});
    descriptor.resize(descriptor.size() + item - 3, 0x00);
    left -= item;
  }
  descriptor.insert(descriptor.end(), fakehid::kTouchOnly.begin(), fakehid::kTouchOnly.end());
  ASSERT_EQ(descriptor.size(), 4096u);
  plug("/dev/hidraw2", descriptor);
  auto device = host->open("/dev/hidraw2", hid::Access::Write);
  ASSERT_TRUE(device) << host->openError("/dev/hidraw2");
  EXPECT_EQ(device->capabilities(), (hid::Capabilities{62, 8, 64}));

  // Without the sysfs copy such a node cannot be opened, and says why.
  auto hidden = fakehid::controllerNode("/dev/hidraw3", descriptor);
  hidden.sysfsDescriptorReadable = false;
  kernel.addNode(hidden);
  EXPECT_FALSE(host->open("/dev/hidraw3", hid::Access::Write));
  EXPECT_EQ(host->openError("/dev/hidraw3"),
            "its report descriptor cannot be read: Input/output error");
}

// The USB driver asks a device without report ids for the data alone, lays it
// after the id byte and counts the id in what it answers.
TEST_F(HidrawFaults, AFeatureReportOfAnInterfaceWithoutReportIdsHasIdZeroInFront) {
  plug("/dev/hidraw4", fakehid::kVendorWithoutIds);
  kernel.answerFeature("/dev/hidraw4", 0x00, {0xA1, 0xA2, 0xA3, 0xA4});
  auto handle = host->open("/dev/hidraw4", hid::Access::None);
  ASSERT_TRUE(handle);
  std::vector<std::uint8_t> report(5, 0xEE);
  report[0] = 0x00;
  EXPECT_TRUE(handle->getFeature(report));
  EXPECT_EQ(report, (std::vector<std::uint8_t>{0x00, 0xA1, 0xA2, 0xA3, 0xA4}));
  ASSERT_EQ(kernel.getFeatures("/dev/hidraw4").size(), 1u);
  EXPECT_EQ(kernel.getFeatures("/dev/hidraw4")[0].length, 5u);
}

// A controller that stops answering holds each feature request and output
// write in the kernel for the USB time-out, not for the 200 ms the station
// gives a read: the call cannot be cancelled, and it is made once.
TEST_F(HidrawFaults, AControllerThatDoesNotAnswerHoldsEachRequestForTheUsbTimeOut) {
  plug("/dev/hidraw2", fakehid::kTouchOnly);
  auto writer = host->open("/dev/hidraw2", hid::Access::Write);
  ASSERT_TRUE(writer);
  kernel.stopAnswering("/dev/hidraw2");
  std::vector<std::uint8_t> feature(8, 0x00);
  feature[0] = 0x06;
  const std::vector<std::uint8_t> command = {0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const std::vector<std::pair<const char*, std::function<bool()>>> requests = {
      {"set feature", [&] { return writer->setFeature(feature); }},
      {"get feature", [&] { return writer->getFeature(feature); }},
      {"output report", [&] { return writer->writeOutput(command, 200ms); }},
  };
  for (const auto& [what, request] : requests) {
    SCOPED_TRACE(what);
    const auto start = clock.now();
    EXPECT_FALSE(request());
    EXPECT_EQ(clock.now() - start, fakehid::kUsbTransferTimeout);
  }
  EXPECT_EQ(kernel.setFeatures("/dev/hidraw2").size(), 1u);
  EXPECT_EQ(kernel.getFeatures("/dev/hidraw2").size(), 1u);
}

TEST_F(HidrawFaults, EachThreadsUdevObjectsStayOnThatThread) {
  plug("/dev/hidraw2", fakehid::kTouchOnly);
  std::size_t found = 0;
  // The host enumerates first on this thread and then on the test's own. An object kept from the
  // first call and reused in the second would show up in violations().
  std::thread run([&] { found = host->enumerate().size(); });
  run.join();
  EXPECT_EQ(found, 1u);
  EXPECT_EQ(host->enumerate().size(), 1u);

  // Recording starts after hidraw2 is in place, so hidraw5 is the one arrival to expect.
  fakehid::NoticeRecorder recorder(*host, kernel);
  plug("/dev/hidraw5", fakehid::kTouchOnly);
  EXPECT_TRUE(recorder.waitFor(1));
  recorder.stop();
  host.reset();  // stops the monitor thread, which releases its monitor
  const auto notices = recorder.notices();
  EXPECT_EQ(kernel.violations(), std::vector<std::string>{});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, hid::NoticeKind::Arrival);
  EXPECT_EQ(notices[0].path, "/dev/hidraw5");
}

TEST_F(HidrawFaults, ANodeThatCannotBeOpenedIsNamedWithTheReasonInTheTrace) {
  std::vector<std::string> lines;
  // The sink refers to the local lines, so it is removed before the first ASSERT that could leave
  // the test.
  hid::setTraceSink([&](std::string_view line) { lines.emplace_back(line); });
  plug("/dev/hidraw7", fakehid::kTouchOnly, EACCES);
  EXPECT_EQ(host->enumerate().size(), 1u);  // seen
  EXPECT_FALSE(host->open("/dev/hidraw7", hid::Access::Write));
  hid::setTraceSink({});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("/dev/hidraw7"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("Permission denied"), std::string::npos) << lines[0];
  // What the station tells the operator when no controller could be opened.
  EXPECT_EQ(host->openError("/dev/hidraw7"), "Permission denied");
}

}  // namespace
