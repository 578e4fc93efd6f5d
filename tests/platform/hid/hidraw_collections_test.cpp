// The hidraw host presents an interface of several top-level collections as
// Windows does: one device per collection, all on the interface's one node.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/hid/hidraw_host.h"
#include "platform/virtual_clock.h"
#include "support/hid_descriptors.h"
#include "support/fake_hidraw.h"

using namespace std::chrono_literals;

namespace {

using fakehid::controllerNode;
using fakehid::FakeHidraw;

// The MI_ part carries the interface number given as the last argument of controllerNode.
// Collections of a split interface add a &ColNN suffix to this.
constexpr const char* kInterface0 = "HID\\VID_29BD&PID_4101&REV_0100&MI_00";
constexpr const char* kInterface1 = "HID\\VID_29BD&PID_4101&REV_0100&MI_01";

// Gives each test its own fake kernel with a host on top. Members are built from top to bottom and
// destroyed in reverse, so the clock and the kernel are there before the host that uses them and
// outlive it. Keep that order when adding members.
class HidrawCollections : public ::testing::Test {
 protected:
  // For opens that should succeed: a failure is recorded with the host's own reason, but the null
  // pointer still comes back, so callers assert on it before use. Tests of refused paths call
  // host->open directly.
  std::unique_ptr<hid::Device> open(const std::string& path, hid::Access access) {
    auto d = host->open(path, access);
    EXPECT_TRUE(d) << path << ": " << host->openError(path);
    return d;
  }

  platform::VirtualClock clock;
  platform::ScopedClock scopedClock{clock};
  FakeHidraw kernel;
  std::unique_ptr<hid::Host> host = hid::makeHidrawHost(kernel);
};

// One expected row of the enumeration. The capabilities are the input, output and feature lengths
// in that order, each counting the report id byte, even where the id is 0.
struct Presented {
  std::string path;
  std::string hardwareId;
  hid::Capabilities caps;
};

// Nodes are added as 10, 3, 4, 11 but expected as 3, 4, 10, 11: the order follows the number,
// where sorting the text would put hidraw10 before hidraw3. Only a node with several collections
// gets suffixes, counted from 01, in both the path and the hardware id.
TEST_F(HidrawCollections, EachCollectionIsADeviceWithItsOwnLengthsAndHardwareId) {
  kernel.addNode(controllerNode("/dev/hidraw10", fakehid::kTouchOnly, 0));
  kernel.addNode(controllerNode("/dev/hidraw3", fakehid::kMouseTouchVendor, 0));
  kernel.addNode(controllerNode("/dev/hidraw4", fakehid::kVendorWithoutIds, 1));
  // A node whose sysfs descriptor cannot be read is read through the node.
  auto hidden = controllerNode("/dev/hidraw11", fakehid::kMouseTouchVendor, 0);
  hidden.sysfsDescriptorReadable = false;
  kernel.addNode(hidden);
  const std::string i0 = kInterface0;
  // Three collections each for hidraw3 and hidraw11 and one each for hidraw4 and hidraw10 make
  // eight rows. The rows of hidraw11 equal those of hidraw3, so the way the descriptor was read
  // leaves no trace in the result.
  const std::vector<Presented> expected = {
      {"/dev/hidraw3#col01", i0 + "&Col01", {6, 0, 0}},
      {"/dev/hidraw3#col02", i0 + "&Col02", {62, 0, 64}},
      {"/dev/hidraw3#col03", i0 + "&Col03", {0, 8, 270}},
      {"/dev/hidraw4", kInterface1, {9, 2, 5}},
      {"/dev/hidraw10", i0, {62, 8, 64}},
      {"/dev/hidraw11#col01", i0 + "&Col01", {6, 0, 0}},
      {"/dev/hidraw11#col02", i0 + "&Col02", {62, 0, 64}},
      {"/dev/hidraw11#col03", i0 + "&Col03", {0, 8, 270}},
  };
  const auto infos = host->enumerate();
  ASSERT_EQ(infos.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(expected[k].path);
    EXPECT_EQ(infos[k].path, expected[k].path);
    EXPECT_EQ(infos[k].hardwareId, expected[k].hardwareId);
    EXPECT_EQ(infos[k].physicalPath, "/sys/devices/pci0000:00/usb1/1-2");
    // The USB device's path names the port it sits on.
    EXPECT_EQ(infos[k].portPath, "/sys/devices/pci0000:00/usb1/1-2");
    const auto device = open(infos[k].path, hid::Access::None);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->capabilities(), expected[k].caps);
  }
}

// With both sources of the descriptor closed, the host cannot know that there are three
// collections. It still lists the node once, with the bare path and no &Col suffix, so the
// interface does not vanish from a search.
TEST_F(HidrawCollections, ANodeNeitherSysfsNorItsHandleDescribesIsListedWhole) {
  auto node = controllerNode("/dev/hidraw7", fakehid::kMouseTouchVendor, 0);
  node.sysfsDescriptorReadable = false;
  node.openErrno = EACCES;
  kernel.addNode(node);
  const auto infos = host->enumerate();
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].path, "/dev/hidraw7");
  EXPECT_EQ(infos[0].hardwareId, kInterface0);
}

TEST_F(HidrawCollections, PathsThatNameNoCollectionOfTheNodeDoNotOpen) {
  kernel.addNode(controllerNode("/dev/hidraw3", fakehid::kMouseTouchVendor, 0));
  // In turn: a split node without a collection, a number past the third, a number below 01, a
  // suffix without its two digits, a path that climbs out of the hidraw names, another device, and
  // a name of a different form. Each refusal must leave a reason under the path that was asked
  // for.
  for (const char* path : {"/dev/hidraw3", "/dev/hidraw3#col04", "/dev/hidraw3#col00",
                           "/dev/hidraw3#col1", "/dev/hidraw/../sda", "/dev/sda", "sim:c0/g1/if0"}) {
    EXPECT_FALSE(host->open(path, hid::Access::None)) << path;
    EXPECT_FALSE(host->openError(path).empty()) << path;
  }
}

// Counts the fake kernel's open handles after each kind of call. A handle left behind by a search
// or a failed open would add up over a long run, and one left by a closed device could keep its
// lock.
TEST_F(HidrawCollections, NoNodeStaysOpenAfterASearchAFailedOpenOrAClosedDevice) {
  kernel.addNode(controllerNode("/dev/hidraw3", fakehid::kMouseTouchVendor, 0));
  kernel.addNode(controllerNode("/dev/hidraw4", fakehid::kVendorWithoutIds, 1));
  auto hidden = controllerNode("/dev/hidraw11", fakehid::kMouseTouchVendor, 0);
  hidden.sysfsDescriptorReadable = false;
  kernel.addNode(hidden);
  // The search reads hidraw11's descriptor through the node itself.
  EXPECT_EQ(host->enumerate().size(), 7u);
  EXPECT_EQ(kernel.openNodeHandles(), 0);
  for (const char* path : {"/dev/hidraw3", "/dev/hidraw3#col04"}) {
    EXPECT_FALSE(host->open(path, hid::Access::Write)) << path;
    EXPECT_EQ(kernel.openNodeHandles(), 0) << path;
  }
  // This node can be opened, but its single collection is no touch screen, so the refusal must
  // also close what was opened to find that out.
  EXPECT_FALSE(host->openTouchInput("/dev/hidraw4"));
  EXPECT_EQ(kernel.openNodeHandles(), 0);
  auto device = open("/dev/hidraw3#col02", hid::Access::Write);
  // The handle, and the descriptor that holds the node's lock for the station.
  EXPECT_EQ(kernel.openNodeHandles(), 2);
  device.reset();
  EXPECT_EQ(kernel.openNodeHandles(), 0);
}

// Callers pass buffers of the collection's longest report, while the kernel must be given the
// exact length of the report named in byte 0. The test follows both directions: the surplus is cut
// on the way out and filled with zeros on the way in.
TEST_F(HidrawCollections, FeatureAndOutputReportsGoWithTheLengthOfTheirOwnReportId) {
  kernel.addNode(controllerNode("/dev/hidraw3", fakehid::kMouseTouchVendor, 0));
  const auto touch = open("/dev/hidraw3#col02", hid::Access::Write);
  // A second collection of the same node opens for writing while the first is held, so the node's
  // lock must not shut out the station's own other devices.
  const auto vendor = open("/dev/hidraw3#col03", hid::Access::Write);
  ASSERT_TRUE(touch && vendor);

  // Report 6 is 8 bytes in a collection whose feature length is 64.
  std::vector<std::uint8_t> request(64, 0xAA);
  request[0] = 0x06;
  EXPECT_TRUE(touch->setFeature(request));
  kernel.answerFeature("/dev/hidraw3", 0x06, {0x06, 1, 2, 3, 4, 5, 6, 7});
  // The filler differs from zero, so the 56 zeros expected after the 8 answered bytes prove that
  // the tail was cleared and not just left alone.
  std::vector<std::uint8_t> answer(64, 0xEE);
  answer[0] = 0x06;
  EXPECT_TRUE(touch->getFeature(answer));
  EXPECT_EQ(answer, (std::vector<std::uint8_t>{0x06, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Output 0x0B is 2 bytes in a collection whose output length is 8.
  EXPECT_TRUE(vendor->writeOutput(std::vector<std::uint8_t>{0x0B, 0x5A, 0xFF, 0xFF, 0xFF, 0xFF,
                                                            0xFF, 0xFF},
                                  200ms));

  const auto sets = kernel.setFeatures("/dev/hidraw3");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].length, 8u);
  EXPECT_EQ(sets[0].bytes, (std::vector<std::uint8_t>{0x06, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}));
  const auto gets = kernel.getFeatures("/dev/hidraw3");
  ASSERT_EQ(gets.size(), 1u);
  // The length is what the host asked the kernel for: 8 for report 6, though the caller's buffer
  // holds 64.
  EXPECT_EQ(gets[0].length, 8u);
  EXPECT_EQ(kernel.writes("/dev/hidraw3"), (std::vector<std::vector<std::uint8_t>>{{0x0B, 0x5A}}));
}

// Every refusal here has to come from the host's own look at the descriptor, before a request is
// made. That is why the kernel's records are checked at the end as well as the return values.
TEST_F(HidrawCollections, AReportTheCollectionCannotSendWholeIsRefusedUnsent) {
  kernel.addNode(controllerNode("/dev/hidraw3", fakehid::kMouseTouchVendor, 0));
  kernel.addNode(controllerNode("/dev/hidraw4", fakehid::kVendorWithoutIds, 1));
  const auto touch = open("/dev/hidraw3#col02", hid::Access::Write);
  const auto vendor = open("/dev/hidraw3#col03", hid::Access::Write);
  const auto plain = open("/dev/hidraw4", hid::Access::Write);
  ASSERT_TRUE(touch && vendor && plain);
  std::vector<std::uint8_t> f44(64, 0x77);
  f44[0] = 0x44;
  std::vector<std::uint8_t> f6short = {0x06, 1, 2, 3};
  // Report 0x44 belongs to the touch screen, not to the vendor collection.
  EXPECT_FALSE(vendor->setFeature(f44));
  // Comes after setFeature because a failed read overwrites the buffer: the 63 bytes of 0x77
  // behind the id become zeros, so a caller cannot take old content for an answer.
  EXPECT_FALSE(vendor->getFeature(f44));
  std::vector<std::uint8_t> cleared(64, 0);
  cleared[0] = 0x44;
  EXPECT_EQ(f44, cleared);  // a failed read: the id, then zeros
  // Four bytes cannot carry the eight of report 6.
  EXPECT_FALSE(touch->setFeature(f6short));
  // The touch screen has no output report 4.
  EXPECT_FALSE(touch->writeOutput(std::vector<std::uint8_t>(8, 0x04), 200ms));
  // Without declared ids only report id 0 exists; it goes out as the kernel takes it.
  EXPECT_FALSE(plain->setFeature(std::vector<std::uint8_t>{0x01, 1, 2, 3, 4}));
  // The leading 0 stays in front of the four data bytes, giving the 5 bytes of this collection's
  // feature length; the output report is likewise 2 bytes including its 0.
  EXPECT_TRUE(plain->setFeature(std::vector<std::uint8_t>{0x00, 1, 2, 3, 4}));
  EXPECT_TRUE(plain->writeOutput(std::vector<std::uint8_t>{0x00, 0x42}, 200ms));
  EXPECT_TRUE(kernel.setFeatures("/dev/hidraw3").empty());
  EXPECT_TRUE(kernel.getFeatures("/dev/hidraw3").empty());
  EXPECT_TRUE(kernel.writes("/dev/hidraw3").empty());
  // Exactly one entry, so the attempt with id 1 did not reach the node.
  ASSERT_EQ(kernel.setFeatures("/dev/hidraw4").size(), 1u);
  EXPECT_EQ(kernel.setFeatures("/dev/hidraw4")[0].bytes, (std::vector<std::uint8_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(kernel.writes("/dev/hidraw4"), (std::vector<std::vector<std::uint8_t>>{{0x00, 0x42}}));
}

// Both devices share one node, and each open handle receives all its input reports. The host has
// to pick by report id: 1 is the touch screen's, 2 the mouse's.
TEST_F(HidrawCollections, ACollectionReadsOnlyItsOwnInputReports) {
  kernel.addNode(controllerNode("/dev/hidraw3", fakehid::kMouseTouchVendor, 0));
  // Both are opened before anything is pushed, since a hidraw handle receives only the reports
  // that arrive while it is open.
  const auto touch = open("/dev/hidraw3#col02", hid::Access::Read);
  const auto mouse = open("/dev/hidraw3#col01", hid::Access::Read);
  ASSERT_TRUE(touch && mouse);
  std::vector<std::uint8_t> touchReport(62, 0x33);
  touchReport[0] = 0x01;
  // The mouse report goes first, so the touch read must step over it within one call and not
  // return it or give up.
  kernel.pushInput("/dev/hidraw3", {0x02, 0x01, 0x10, 0x00, 0x20, 0x00});
  kernel.pushInput("/dev/hidraw3", touchReport);
  std::vector<std::uint8_t> buffer(62);
  auto got = touch->readInput(buffer, 200ms);
  ASSERT_EQ(got.status, hid::ReadStatus::Ok);
  EXPECT_EQ(got.bytes, 62u);
  EXPECT_EQ(buffer, touchReport);
  // Nothing is left for this collection: the skipped mouse report must not turn up late, and the
  // read ends by its timeout.
  EXPECT_EQ(touch->readInput(buffer, 200ms).status, hid::ReadStatus::TimedOut);
  std::vector<std::uint8_t> mouseBuffer(6);
  // The touch device passed over this report on its own handle, which must not take it away from
  // the mouse device.
  got = mouse->readInput(mouseBuffer, 200ms);
  ASSERT_EQ(got.status, hid::ReadStatus::Ok);
  EXPECT_EQ(mouseBuffer, (std::vector<std::uint8_t>{0x02, 0x01, 0x10, 0x00, 0x20, 0x00}));
}

// The path names the vendor collection, yet the source has the touch screen's lengths, 62, 0 and
// 64. The path serves only to find the node; the collection is chosen by what the descriptor says.
TEST_F(HidrawCollections, TouchInputComesFromTheTouchScreenWhicheverCollectionIsNamed) {
  kernel.addNode(controllerNode("/dev/hidraw3", fakehid::kMouseTouchVendor, 0));
  kernel.addNode(controllerNode("/dev/hidraw4", fakehid::kVendorWithoutIds, 1));
  const auto source = host->openTouchInput("/dev/hidraw3#col03");
  ASSERT_TRUE(source);
  EXPECT_EQ(source->capabilities(), (hid::Capabilities{62, 0, 64}));
  std::vector<std::uint8_t> touchReport(62, 0x44);
  touchReport[0] = 0x01;
  // Naming another collection must not widen what is read, so this mouse report has to be skipped
  // here too.
  kernel.pushInput("/dev/hidraw3", {0x02, 0x01, 0x10, 0x00, 0x20, 0x00});
  kernel.pushInput("/dev/hidraw3", touchReport);
  std::vector<std::uint8_t> buffer(62);
  ASSERT_EQ(source->readInput(buffer, 200ms).status, hid::ReadStatus::Ok);
  EXPECT_EQ(buffer, touchReport);
  // A vendor interface has no touch screen.
  EXPECT_FALSE(host->openTouchInput("/dev/hidraw4"));
}

// The kernel reports nodes, while the host's users know collections, so one unplugged node has to
// become three removals, in collection order. The new node has a single collection and arrives
// under its bare path.
TEST_F(HidrawCollections, ArrivalAndRemovalConcernEveryCollectionOfTheNode) {
  kernel.addNode(controllerNode("/dev/hidraw3", fakehid::kMouseTouchVendor, 0));
  ASSERT_EQ(host->enumerate().size(), 3u);
  // Must exist before the node is removed, as it records the notices the two changes below cause.
  fakehid::NoticeRecorder recorder(*host, kernel);
  kernel.removeNode("/dev/hidraw3");
  kernel.addNode(controllerNode("/dev/hidraw5", fakehid::kTouchOnly, 0));
  // Three removals and one arrival make four. The assertion also guards the loop below, which
  // indexes the notices by the expected count.
  ASSERT_TRUE(recorder.waitFor(4));
  const auto notices = recorder.notices();
  const std::vector<std::pair<hid::NoticeKind, std::string>> expected = {
      {hid::NoticeKind::Removal, "/dev/hidraw3#col01"},
      {hid::NoticeKind::Removal, "/dev/hidraw3#col02"},
      {hid::NoticeKind::Removal, "/dev/hidraw3#col03"},
      {hid::NoticeKind::Arrival, "/dev/hidraw5"},
  };
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(notices[k].kind, expected[k].first) << k;
    EXPECT_EQ(notices[k].path, expected[k].second) << k;
  }
}

}  // namespace
