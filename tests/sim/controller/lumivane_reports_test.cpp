// The simulated controller's own reports, checked against bytes written out by
// hand, so that the simulator cannot simply mirror the station's reading of them.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/virtual_clock.h"
#include "sim/commands.h"
#include "sim/host.h"
#include "sim/lumivane_controller.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Member order matters: the virtual clock is in place before the controller is made, and the host
// is built from lc.core, so lc must come before it. The device handle goes first on destruction.
struct Rig {
  explicit Rig(const char* profile) : lc(*sim::makeLumivaneController(profile)), host(lc.core) {
    const auto list = host.enumerate();
    touch = host.open(list.at(0).path, hid::Access::Write);
  }
  // Byte 0 selects the report and the buffer's size is its length. The outcome goes to ok, which a
  // test must check before it trusts the bytes.
  Bytes get(std::uint8_t id, std::size_t length) {
    Bytes r(length, 0);
    r[0] = id;
    ok = touch->getFeature(r);
    return r;
  }
  platform::VirtualClock clock;
  platform::ScopedClock scoped{clock};
  sim::LumivaneController lc;
  sim::Host host;
  std::unique_ptr<hid::Device> touch;
  bool ok = false;
};

TEST(LumivaneReports, FirmwareReportOfTypeS) {
  Rig rig("S");
  const Bytes r = rig.get(0xF2, 21);
  ASSERT_TRUE(rig.ok);
  // fw 0x13302178, hw 0x00A10B02, serial 0x00012345, 10 per report, 5 bytes,
  // NOT(0x178) = 0xFE87, revision 0x0203, build 0x0042.
  const Bytes expected{0xF2, 0x78, 0x21, 0x30, 0x13, 0x02, 0x0B, 0xA1, 0x00, 0x45, 0x23,
                       0x01, 0x00, 0x0A, 0x05, 0x87, 0xFE, 0x03, 0x02, 0x42, 0x00};
  EXPECT_EQ(r, expected);
}

TEST(LumivaneReports, StatusReportCarriesOnlyTheHighByteOfTheFirstWord) {
  Rig rig("S");
  {
    std::lock_guard lock(rig.lc.state->mutex);
    rig.lc.state->resetCounter = 2;
    rig.lc.state->w3 = 0x0124;
    rig.lc.state->w4 = 0x0701;
  }
  const Bytes r = rig.get(0xF0, 8);
  ASSERT_TRUE(rig.ok);
  // Words go out low byte first: w3 0x0124 as 24 01 and w4 0x0701 as 01 07. The reset counter 2
  // sits in byte 3.
  EXPECT_EQ(r, (Bytes{0xF0, 0x10, 0x00, 0x02, 0x24, 0x01, 0x01, 0x07}));
}

TEST(LumivaneReports, BulkReplyCountsDownThePendingBytes) {
  Rig rig("S2");
  {
    std::lock_guard lock(rig.lc.state->mutex);
    sim::queueBulkReply(*rig.lc.state, std::array<std::uint8_t, 5>{1, 2, 3, 4, 5});
  }
  // Three bytes of header leave room for one data byte in four. The count is what remains after
  // this report: 5 - 1 = 4, and then 4 - 4 = 0 in the next.
  const Bytes first = rig.get(0xC0, 4);
  ASSERT_TRUE(rig.ok);
  EXPECT_EQ(first, (Bytes{0xC0, 0x00, 0x04, 0x01}));
  Bytes rest = rig.get(0xC2, 16);
  ASSERT_TRUE(rig.ok);
  // Keeps the header and the four data bytes, 3 + 4 = 7, and drops the unused tail.
  rest.resize(7);
  EXPECT_EQ(rest, (Bytes{0xC2, 0x00, 0x00, 0x02, 0x03, 0x04, 0x05}));
}

TEST(LumivaneReports, IdentificationReportsOnlyOnTheTouchInterface) {
  Rig rig("S");
  const auto list = rig.host.enumerate();
  auto vendor = rig.host.open(list.at(1).path, hid::Access::Read);
  ASSERT_TRUE(vendor);
  Bytes r(21, 0);
  r[0] = 0xF2;
  EXPECT_FALSE(vendor->getFeature(r));
}

}  // namespace
