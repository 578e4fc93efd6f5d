/*
 * Exercises the simulated HID host from the side of its clients: enumeration, opening, feature
 * reports, input reads and plug notices. The fixture joins one default controller to a host under
 * a virtual clock; its tests act on the controller and watch the effect through the host or an
 * open handle. The tests without the fixture build whole hosts from profile names, among them one
 * whose touch interface is split into collections. A replug changes the device paths, so a test
 * has to enumerate again after it.
 */
#include <gtest/gtest.h>

#include <array>

#include "device/hid/hid_protocol.h"
#include "platform/virtual_clock.h"
#include "sim/host.h"
#include "sim/standard_controller.h"

using namespace std::chrono_literals;
namespace proto = UsbHid::protocol;

namespace {

// The length wins over the head: a shorter head is filled up with zeros, a longer one would be
// cut.
std::vector<std::uint8_t> report(std::initializer_list<std::uint8_t> head, std::size_t length) {
  std::vector<std::uint8_t> r(head);
  r.resize(length, 0);
  return r;
}

struct SimHostTest : ::testing::Test {
  // Members are built in this order and destroyed in reverse: useClock needs clock, host needs
  // controller, and the virtual clock is in use before the host exists.
  platform::VirtualClock clock;
  platform::ScopedClock useClock{clock};
  std::shared_ptr<sim::Controller> controller = std::make_shared<sim::Controller>();
  sim::Host host{controller};
};

}  // namespace

TEST_F(SimHostTest, EnumeratesBothInterfacesWithCompositeHardwareIds) {
  controller->addDecoyInterface("HID\\VID_29BD&PID_4101&REV_0100&MI_00&Col01");
  const auto list = host.enumerate();
  // The controller's own two interfaces and the decoy make three. The decoy comes last, so places
  // 0 and 1 stay with the real ones.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].hardwareId, "HID\\VID_29BD&PID_4101&REV_0100&MI_00");
  EXPECT_EQ(list[1].hardwareId, "HID\\VID_29BD&PID_4101&REV_0100&MI_01");
  EXPECT_EQ(list[0].physicalPath, list[1].physicalPath);
  auto dev = host.open(list[0].path, hid::Access::Write);
  ASSERT_TRUE(dev);
  // The outer parentheses keep the macro from taking the commas inside the braces for separators
  // of its own arguments.
  EXPECT_EQ(dev->capabilities(), (hid::Capabilities{65, 8, 64}));
}

TEST_F(SimHostTest, EachControllerHasAPortOfItsOwnThatOutlastsAReplug) {
  auto second = std::make_shared<sim::Controller>();
  host.addController(second);
  const auto before = host.enumerate();
  // Two interfaces for each controller, grouped by controller: entries 0 and 1 share the first
  // port, entry 2 opens the second.
  ASSERT_EQ(before.size(), 4u);
  EXPECT_EQ(before[0].portPath, "sim:port1");
  EXPECT_EQ(before[1].portPath, "sim:port1");
  EXPECT_EQ(before[2].portPath, "sim:port2");
  controller->unplug();
  controller->plug();
  const auto after = host.enumerate();
  ASSERT_EQ(after.size(), 4u);
  // The path is new after a replug while the port path stays, so the port path is what recognises
  // a controller that has come back.
  EXPECT_NE(after[0].path, before[0].path);
  EXPECT_EQ(after[0].portPath, "sim:port1");
}

// Hand-written bytes of one exchange: a request for 3 register bytes at
// 0x9006800C and the chunk that answers it with its sum.
TEST_F(SimHostTest, RequestArmsAReadAndTheChunkCarriesItsSum) {
  controller->addTransportReadHandler(0x62, [](const sim::TransportRead& r) {
    // These checks show how the request below is decoded, low byte first: 03 00 is the count 3,
    // and 0C 80 06 90 is the address 0x9006800C.
    EXPECT_EQ(r.address, 0x9006800Cu);
    EXPECT_EQ(r.count, 3u);
    return std::optional<std::vector<std::uint8_t>>({0x10, 0x20, 0xF0});
  });
  auto dev = host.open(host.enumerate()[0].path, hid::Access::Write);
  ASSERT_TRUE(dev->setFeature(report({0x06, 0x62, 0x03, 0x00, 0x0C, 0x80, 0x06, 0x90}, 8)));
  auto chunk = report({0x07}, 64);
  ASSERT_TRUE(dev->getFeature(chunk));
  // The sum stands low byte first, 288 = 1 * 256 + 32. Being above 255, it shows that the carry
  // reaches byte 5.
  EXPECT_EQ(chunk[4], 0x20);  // 0x10 + 0x20 + 0xF0 = 0x0120
  EXPECT_EQ(chunk[5], 0x01);
  EXPECT_EQ(chunk[8], 0x10);
  EXPECT_EQ(chunk[10], 0xF0);
  EXPECT_EQ(chunk[11], 0x00);
  // The read is used up.
  EXPECT_FALSE(dev->getFeature(chunk));
}

TEST_F(SimHostTest, UnplugKillsHandlesAndPlugGivesNewPaths) {
  std::vector<hid::Notice> notices;
  // notices is declared before sub and so outlives it, which matters because the callback writes
  // to it.
  auto sub = host.subscribe([&](const hid::Notice& n) { notices.push_back(n); });
  const auto before = host.enumerate();
  auto dev = host.open(before[1].path, hid::Access::Read);
  ASSERT_TRUE(dev);
  controller->unplug();
  EXPECT_TRUE(host.enumerate().empty());
  std::array<std::uint8_t, 65> in{};
  // The open handle reports Gone and not TimedOut, which tells a reader that waiting longer is no
  // use.
  EXPECT_EQ(dev->readInput(in, 200ms).status, hid::ReadStatus::Gone);
  controller->plug();
  const auto after = host.enumerate();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_NE(after[1].path, before[1].path);
  EXPECT_FALSE(host.open(before[1].path, hid::Access::Read));
  // One notice for each interface and event: removals at 0 and 1, arrivals at 2 and 3. Within each
  // pair the order is that of the enumeration.
  ASSERT_EQ(notices.size(), 4u);
  EXPECT_EQ(notices[0].kind, hid::NoticeKind::Removal);
  EXPECT_EQ(notices[0].path, before[0].path);
  EXPECT_EQ(notices[2].kind, hid::NoticeKind::Arrival);
  EXPECT_EQ(notices[3].path, after[1].path);
}

TEST_F(SimHostTest, InputReadsQueueThenStreamThenTimeOut) {
  auto dev = host.open(host.enumerate()[1].path, hid::Access::Read);
  std::array<std::uint8_t, 65> in{};
  controller->pushInput(1, {0x05, 0x01});
  auto r = dev->readInput(in, 200ms);
  EXPECT_EQ(r.status, hid::ReadStatus::Ok);
  // The count is that of the pushed report, not the size of the buffer.
  EXPECT_EQ(r.bytes, 2u);
  // The one queued report is used up and no stream is set yet, so the wait runs out.
  EXPECT_EQ(dev->readInput(in, 200ms).status, hid::ReadStatus::TimedOut);
  // With the queue empty, the stream supplies the next read: a report every 10ms falls well within
  // the 200ms allowed.
  controller->setInputStream(1, 10ms, [] { return std::vector<std::uint8_t>(65, 0x5A); });
  r = dev->readInput(in, 200ms);
  EXPECT_EQ(r.status, hid::ReadStatus::Ok);
  EXPECT_EQ(in[64], 0x5A);
  // No read is waiting at this point, yet the next one still ends as Cancelled, even though the
  // stream is set.
  dev->cancelIo();
  EXPECT_EQ(dev->readInput(in, 200ms).status, hid::ReadStatus::Cancelled);
}

TEST(SimStandardHost, KnowsItsProfilesAndRefusesOthers) {
  EXPECT_TRUE(sim::makeStandardHost(""));
  EXPECT_TRUE(sim::makeStandardHost("T"));
  EXPECT_FALSE(sim::makeStandardHost("Q"));
}

// The multi-collection profile as the search sees it: a device per collection
// of the touch interface, lengths worked out from the profile's descriptor by
// hand (data bytes plus the id byte).
TEST(SimCollectionHost, TheTouchInterfacePresentsEachCollectionWithItsOwnLengths) {
  platform::VirtualClock clock;
  platform::ScopedClock useClock{clock};
  const auto host = sim::makeStandardHost("Scol");
  ASSERT_TRUE(host);
  struct Expected {
    const char* hardwareId;
    hid::Capabilities caps;
  };
  const Expected expected[] = {
      {"HID\\VID_29BD&PID_4101&REV_1530&MI_00&Col01", {65, 0, 270}},
      {"HID\\VID_29BD&PID_4101&REV_1530&MI_00&Col02", {62, 8, 64}},
      {"HID\\VID_29BD&PID_4101&REV_1530&MI_01", {65, 1531, 64}},
  };
  const auto list = host->enumerate();
  // Asserted rather than expected, because the loops below index list up to 2.
  ASSERT_EQ(list.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(list[k].hardwareId, expected[k].hardwareId) << k;
    // Access::None is enough to ask for capabilities, so this needs neither read nor write access.
    const auto device = host->open(list[k].path, hid::Access::None);
    ASSERT_TRUE(device) << list[k].path;
    EXPECT_EQ(device->capabilities(), expected[k].caps) << k;
  }
  std::vector<hid::Notice> notices;
  auto sub = host->subscribe([&](const hid::Notice& n) { notices.push_back(n); });
  host->controllers()[0]->unplug();
  // Unplugging one controller gives a notice for each device it presented, three here, in the
  // order of the enumeration.
  ASSERT_EQ(notices.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(notices[k].path, list[k].path);
}

TEST(SimCollectionHost, TouchInputReadsTheTouchScreenCollectionOnly) {
  platform::VirtualClock clock;
  platform::ScopedClock useClock{clock};
  const auto host = sim::makeStandardHost("Scol");
  const auto list = host->enumerate();
  ASSERT_EQ(list.size(), 3u);
  // Named by the vendor collection's path, the source is still the touch screen.
  const auto source = host->openTouchInput(list[0].path);
  ASSERT_TRUE(source);
  const auto controller = host->controllers()[0];
  // Both reports enter at interface 0, and the id in byte 0 tells them apart. The one with id 0x09
  // goes first, so a source that did not sort by collection would return 0xAB and 65 bytes.
  controller->pushInput(0, report({0x09, 0xAB}, 65));
  controller->pushInput(0, report({0x01, 0xCD}, 62));
  std::array<std::uint8_t, 65> in{};
  const auto r = source->readInput(in, 200ms);
  ASSERT_EQ(r.status, hid::ReadStatus::Ok);
  // 62 is the first length the test above expects of Col02, the touch screen's collection.
  EXPECT_EQ(r.bytes, 62u);
  EXPECT_EQ(in[1], 0xCD);
  // The vendor interface has no touch screen of its own: as an interface of
  // one collection it is its own source.
  EXPECT_TRUE(host->openTouchInput(list[2].path));
}
