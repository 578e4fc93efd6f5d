/*
 * Drives feature report 7 of the simulated controller in its two roles, the chunk of an armed
 * transport read and the identification layout, then checks that the device code takes its
 * firmware identifier from the right report. The first test talks to a HID handle directly; the
 * others call readDeviceID and search the simulator's log for the reports it exchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "device/controller/controller_protocol.h"
#include "device/hid/wire_bytes.h"
#include "sim/identity.h"
#include "tests/device/controller/sim_fixture.h"

namespace {

using lv_device::testing::SimController;
namespace p = lv_device::protocol;

// Pads the head with zeros up to length. The head must not be longer than that, as std::copy does
// not check the room in r.
std::vector<std::uint8_t> report(std::initializer_list<std::uint8_t> head, std::size_t length) {
  std::vector<std::uint8_t> r(length, 0);
  std::copy(head.begin(), head.end(), r.begin());
  return r;
}

// Report 7 answers the armed transport read first; only with no read armed
// does it give the identification layout, and only after a 0xF2 set.
TEST(Report7, TransportReadComesFirstThenTheIdentificationLayout) {
  SimController s("S");
  // The handler fills its answer with 0x5A, which zero padding cannot imitate.
  s.sim_.core->addTransportReadHandler(0x64, [](const sim::TransportRead& r) {
    return std::optional(std::vector<std::uint8_t>(r.count, 0x5A));
  });
  auto dev = s.host_.open(s.host_.enumerate()[0].path, hid::Access::Write);
  ASSERT_TRUE(dev);
  auto chunk = report({0x07}, 64);
  EXPECT_FALSE(dev->getFeature(chunk));  // nothing armed, nothing selected

  // Both answers are made ready at once, the layout by the 0xF2 set and the read by the 0x06
  // request, so the next two reads show which comes first.
  ASSERT_TRUE(dev->setFeature(report({0xF2}, 64)));
  ASSERT_TRUE(dev->setFeature(report({0x06, 0x64, 0, 0, 3, 0, 0, 0}, 8)));
  ASSERT_TRUE(dev->getFeature(chunk));
  EXPECT_EQ(chunk[8], 0x5A);  // the transport's chunk
  EXPECT_EQ(chunk[10], 0x5A);
  // Three bytes were asked for: they fill bytes 8 to 10, and byte 11 stays zero.
  EXPECT_EQ(chunk[11], 0x00);

  // A fresh buffer, so that nothing left from the transport chunk can pass for the second answer.
  chunk = report({0x07}, 64);
  ASSERT_TRUE(dev->getFeature(chunk));  // read used up: the identification layout
  EXPECT_EQ(UsbHid::wire::get32(chunk, p::kReport7Firmware), 0x13302178u);
  // The place kIdFirmware names stays 0 in this layout, so a reader that looks there gets 0 and
  // not the identifier.
  EXPECT_EQ(UsbHid::wire::get32(chunk, p::kIdFirmware), 0u);
}

struct Report7Case {
  const char* profile;
  std::uint32_t firmwareId;
  const char* letter;
};

class IdentificationFromReport7 : public ::testing::TestWithParam<Report7Case> {};

TEST_P(IdentificationFromReport7, FirmwareIdentifierComesFromBytes8To11) {
  const auto& c = GetParam();
  SimController s(c.profile);
  sim::installIdentity(*s.sim_.core, s.sim_.state, sim::FirmwareIdReport::Report7AfterF2Set);
  ASSERT_TRUE(s.attach());
  // Drops what attach exchanged; otherwise the search below could find those reports instead of
  // the ones readDeviceID causes.
  s.sim_.core->clearLog();
  s.device.readDeviceID();
  EXPECT_EQ(s.device.firmwareId(), c.firmwareId);
  EXPECT_EQ(s.device.ControllerType(), c.letter);
  EXPECT_EQ(s.device.ProtocolVersion(), 1);
  EXPECT_EQ(s.device.NTouchPerReport(), s.sim_.state->identity.nTouchPerReport);
  EXPECT_TRUE(s.notices.empty());

  // The station asked in the order the firmware needs: 0xF2 read, 0xF2 set, 7 read.
  const auto log = s.sim_.core->log();
  // Finds the first accepted report of this kind and id, or log.end(), which the asserts rule out
  // before positions are compared. Refused reports are passed over, and bytes[0] needs each logged
  // report to hold at least its id.
  const auto at = [&](sim::Controller::LoggedReport::Kind kind, std::uint8_t id) {
    return std::find_if(log.begin(), log.end(), [&](const auto& r) {
      return r.kind == kind && r.bytes[0] == id && r.accepted;
    });
  };
  using Kind = sim::Controller::LoggedReport::Kind;
  const auto set = at(Kind::SetFeature, p::kReportFirmware);
  const auto read7 = at(Kind::GetFeature, p::kReportFirmwareAlt);
  ASSERT_NE(set, log.end());
  ASSERT_NE(read7, log.end());
  EXPECT_LT(set - log.begin(), read7 - log.begin());
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Report7Case; without it a failure would show the parameter as raw bytes.
void PrintTo(const Report7Case& c, std::ostream* out) { *out << c.profile; }

INSTANTIATE_TEST_SUITE_P(Profiles, IdentificationFromReport7,
                         ::testing::Values(Report7Case{"S", 0x13302178, "S"},
                                           Report7Case{"T", 0x13221066, "T"},
                                           Report7Case{"U", 0x13303200, "U"}),
                         [](const auto& info) { return std::string(info.param.profile); });

// A profile that answers on 0xF2 never gets the set and the 7 read.
TEST(IdentificationFromReport7, UsualFirmwareIsReadFrom0xF2Alone) {
  SimController s("S");
  ASSERT_TRUE(s.attach());
  s.sim_.core->clearLog();
  s.device.readDeviceID();
  EXPECT_EQ(s.device.firmwareId(), 0x13302178u);
  // The search does not look at accepted, so even a refused attempt at either step fails the test.
  for (const auto& r : s.sim_.core->log()) {
    EXPECT_FALSE(r.kind == sim::Controller::LoggedReport::Kind::SetFeature &&
                 r.bytes[0] == p::kReportFirmware);
    EXPECT_NE(r.bytes[0], p::kReportFirmwareAlt);
  }
}

}  // namespace
