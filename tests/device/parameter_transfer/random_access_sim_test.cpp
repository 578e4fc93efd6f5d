/*
 * Drives random access parameter reads and writes against the simulated controller and checks both
 * the text value and the 0xF3 reports that went out. A test builds an RaSim, which opens the
 * parameter channel and attaches the device, then calls readRandomAccessParameter or
 * writeRandomAccessParameter. Expected data is seeded into, or looked up in, the simulator's
 * shared store under its mutex. Report counts are taken from the simulator's log, so the log is
 * cleared just before the transfer being counted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "device/controller/random_access_parameter.h"
#include "platform/crypto.h"
#include "sim/parameter_store.h"
#include "tests/device/flash/flash_sim_fixture.h"

namespace lv_device {
namespace {

using flash::testing::FlashSim;
using Bytes = std::vector<std::uint8_t>;

// Construction leaves the device ready for transfers: the parameters are opened first, then the
// device is looked up by the USB ids of the chosen profile.
struct RaSim : FlashSim {
  explicit RaSim(std::string_view profile = "S") : FlashSim(profile) {
    device.openRandomAccessParameters();
    device.m_HidParams->findDevice(profile_.usb.vendorId, profile_.usb.productId);
  }
  // The 0xF3 reports the station sent, in order.
  std::vector<Bytes> sentF3() const {
    std::vector<Bytes> out;
    // The log holds other report kinds and ids too; the empty check has to come before bytes[0] is
    // read.
    for (const auto& r : sim_.core->log())
      if (r.kind == sim::Controller::LoggedReport::Kind::SetFeature && !r.bytes.empty() && r.bytes[0] == 0xF3)
        out.push_back(r.bytes);
    return out;
  }
};

TEST(RandomAccessSim, IdentificationEntriesOfTypeS) {
  RaSim s;
  ASSERT_TRUE(s.device.m_HidParams->isDeviceAttached());
  RandomAccessParameter hw("Hardware ID", "", "Identification", "", sim::kHardwareIdAddress, ui_type::kHexBytes,
                           sim::kHardwareIdBytes, "");
  RandomAccessParameter sn("Serial Number", "", "Identification", "", sim::kSerialNumberAddress,
                           ui_type::kAsciiText, sim::kSerialNumberBytes, "");
  ASSERT_TRUE(s.device.readRandomAccessParameter(hw));
  EXPECT_EQ(hw.Value(), "0x00a10b02");
  ASSERT_TRUE(s.device.readRandomAccessParameter(sn));
  EXPECT_EQ(sn.Value(), "74565");  // the serial 0x12345 as decimal text

  sn.set_Value("PANEL-0042");
  ASSERT_TRUE(s.device.writeRandomAccessParameter(sn));
  // Emptying the value first means the text compared below can only have come from the device.
  sn.set_Value("");
  ASSERT_TRUE(s.device.readRandomAccessParameter(sn));
  EXPECT_EQ(sn.Value(), "PANEL-0042");

  // Too long for the entry: refused, nothing cut, nothing sent.
  sn.set_Value("0123456789ABCDEFG");
  // The text is 17 characters. Clearing the log drops the reports of the earlier successful
  // transfers, so an empty list proves the refused write sent none.
  s.sim_.core->clearLog();
  EXPECT_FALSE(s.device.writeRandomAccessParameter(sn));
  EXPECT_EQ(sn.Value(), "0123456789ABCDEFG");
  EXPECT_TRUE(s.sentF3().empty());
}

// The family decides the byte order of both the value and the address inside the report.
TEST(RandomAccessSim, ByteOrderPerFamily) {
  for (const char* profile : {"S", "T"}) {
    RaSim s(profile);
    {
      // The inner scope releases the store's mutex before the transfer starts.
      std::lock_guard lock(s.store->mutex);
      s.store->putRandomAccess(0x3000, {0x01, 0x02});
    }
    RandomAccessParameter p("Timing", "", "Identification", "", 0x3000, ui_type::kDecimal, 2, "");
    ASSERT_TRUE(s.device.readRandomAccessParameter(p)) << profile;
    // The stored bytes 01 02 read as 0x0102 = 258 with the high byte first (T), and as 0x0201 =
    // 513 with the low byte first (S).
    EXPECT_EQ(p.Value(), std::string(profile) == "T" ? "258" : "513") << profile;
    const auto sent = s.sentF3();
    ASSERT_FALSE(sent.empty());
    // The address takes bytes 2 to 5 of the report, after the id and one further byte. 0x3000 is
    // 00 00 30 00 for T and 00 30 00 00 for S.
    const Bytes address(sent.back().begin() + 2, sent.back().begin() + 6);
    EXPECT_EQ(address, std::string(profile) == "T" ? (Bytes{0, 0, 0x30, 0}) : (Bytes{0, 0x30, 0, 0})) << profile;
  }
}

TEST(RandomAccessSim, LongReadsAndWritesAreChunked) {
  RaSim s;
  Bytes hundred(100);
  // The bytes run from 1 to 100, all different and none zero, so a lost, repeated or shifted chunk
  // changes the result.
  for (std::size_t i = 0; i < hundred.size(); ++i) hundred[i] = static_cast<std::uint8_t>(i + 1);
  {
    std::lock_guard lock(s.store->mutex);
    s.store->putRandomAccess(0x4000, hundred);
  }
  RandomAccessParameter p("Blob", "", "Identification", "", 0x4000, ui_type::kBase64, 100, "");
  s.sim_.core->clearLog();
  ASSERT_TRUE(s.device.readRandomAccessParameter(p));
  EXPECT_EQ(p.Value(), platform::crypto::base64Encode(hundred));
  auto requests = s.sentF3();
  // 100 bytes are read as 56 and then 44. The second request asks for 0x4000 + 56 = 0x4038, low
  // byte first.
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[1][2], 0x38) << "second chunk at address + 56";
  EXPECT_EQ(requests[1][3], 0x40);

  Bytes value(61);
  for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<std::uint8_t>(0xA0 + i);
  RandomAccessParameter w("Blob61", "", "Identification", "", 0x5000, ui_type::kBase64, 61,
                          platform::crypto::base64Encode(value));
  s.sim_.core->clearLog();
  ASSERT_TRUE(s.device.writeRandomAccessParameter(w));
  requests = s.sentF3();
  // One address report, then the data in chunks of at most 60 bytes. The second byte of a data
  // report is 0x40 | length: 60 gives 0x7C and the remaining 1 gives 0x41.
  ASSERT_EQ(requests.size(), 3U);
  EXPECT_EQ(requests[0][1], 0x04);
  EXPECT_EQ(requests[1][1], 0x7C);
  EXPECT_EQ(requests[2][1], 0x41);
  std::lock_guard lock(s.store->mutex);
  EXPECT_EQ(s.store->getRandomAccess(0x5000, 61), value);
}

// Address and data share a single report here, with 0 in its second byte, while the same 60 bytes
// need two reports on the 64-byte profile of the next test.
TEST(RandomAccessSim, SixtyBytesGoInOneReport) {
  RaSim s("S270");
  Bytes value(60, 0x5A);
  RandomAccessParameter w("Blob60", "", "Identification", "", 0x6000, ui_type::kBase64, 60,
                          platform::crypto::base64Encode(value));
  s.sim_.core->clearLog();
  ASSERT_TRUE(s.device.writeRandomAccessParameter(w));
  const auto requests = s.sentF3();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0][1], 0x00);
  std::lock_guard lock(s.store->mutex);
  EXPECT_EQ(s.store->getRandomAccess(0x6000, 60), value);
}

TEST(RandomAccessSim, ValuesTooLongForOneSixtyFourByteReportGoAsALongWrite) {
  // 6 + 59 and 6 + 60 bytes exceed the 64-byte feature report: the address
  // report, then one data report with the chunk from byte 2.
  struct Case {
    std::uint16_t bytes;
    std::uint8_t lengthCode;  // 0x40 | (length & 0x3F)
  };
  for (const Case c : {Case{59, 0x7B}, Case{60, 0x7C}}) {
    RaSim s;
    // Both cases rest on this length: with a longer report the value could fit beside the address.
    ASSERT_EQ(s.device.m_HidParams->getFeatureByteLength(), 64U);
    Bytes value(c.bytes);
    for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<std::uint8_t>(0x10 + i);
    RandomAccessParameter w("Blob", "", "Identification", "", 0x7000, ui_type::kBase64, c.bytes,
                            platform::crypto::base64Encode(value));
    s.sim_.core->clearLog();
    ASSERT_TRUE(s.device.writeRandomAccessParameter(w)) << c.bytes;
    const auto requests = s.sentF3();
    ASSERT_EQ(requests.size(), 2U) << c.bytes;
    // Whole reports are compared, so the unused tail must be zero as well: 59 data bytes fill
    // positions 2 to 60 and leave three zeros.
    Bytes address(64, 0);
    address[0] = 0xF3;
    address[1] = 0x04;
    address[3] = 0x70;  // 0x00007000, little-endian
    EXPECT_EQ(requests[0], address) << c.bytes;
    Bytes data(64, 0);
    data[0] = 0xF3;
    data[1] = c.lengthCode;
    std::copy(value.begin(), value.end(), data.begin() + 2);
    EXPECT_EQ(requests[1], data) << c.bytes;
    std::lock_guard lock(s.store->mutex);
    EXPECT_EQ(s.store->getRandomAccess(0x7000, c.bytes), value) << c.bytes;
  }
}

TEST(RandomAccessSim, RegistersOfTypeS) {
  RaSim s;
  RandomAccessParameter reg("Scan rate", "", "Timing", "", 0x20001000, ui_type::kHexBytes, 8, "0x0102030405060708");
  ASSERT_TRUE(s.device.writeRandomAccessParameter(reg));
  {
    std::lock_guard lock(s.side->mutex);
    // The text shows the most significant byte first while the registers hold the least
    // significant first, so the eight bytes appear reversed.
    EXPECT_EQ(s.side->registers.read(0x20001000, 8), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
  }
  reg.set_Value("");
  ASSERT_TRUE(s.device.readRandomAccessParameter(reg));
  EXPECT_EQ(reg.Value(), "0x0102030405060708");

  // Neither the address 0x20001002 nor the size 6 used below is a multiple of four; such transfers
  // must fail before any register report is sent.
  RandomAccessParameter odd("Odd", "", "Timing", "", 0x20001002, ui_type::kHexBytes, 4, "0x01020304");
  s.sim_.core->clearLog();
  EXPECT_FALSE(s.device.readRandomAccessParameter(odd));
  EXPECT_FALSE(s.device.writeRandomAccessParameter(odd));
  RandomAccessParameter oddSize("OddSize", "", "Timing", "", 0x20001000, ui_type::kHexBytes, 6, "0x010203040506");
  EXPECT_FALSE(s.device.writeRandomAccessParameter(oddSize));
  // The log still covers all three refused calls, because it was cleared only before the first.
  for (const auto& r : s.sim_.core->log()) {
    EXPECT_TRUE(r.bytes.empty() || (r.bytes[0] != 6 && r.bytes[0] != 8)) << "no register transfer";
  }
}

// A read that fails must leave the old text in place. "0xkept" is not valid hexadecimal, so a read
// could not have produced it.
TEST(RandomAccessSim, FailedReadsKeepTheValue) {
  RaSim s;
  RandomAccessParameter p("Hardware ID", "", "Identification", "", sim::kHardwareIdAddress, ui_type::kHexBytes, 4,
                          "0xkept");
  s.sim_.core->refuseReportId(0xF3);
  // Time is measured on the fixture's clock; a refused read must give up within 16 seconds of it.
  const auto before = s.clock.now();
  EXPECT_FALSE(s.device.readRandomAccessParameter(p));
  EXPECT_EQ(p.Value(), "0xkept");
  EXPECT_LE(s.clock.now() - before, std::chrono::seconds(16)) << "bounded";
  // Reports are accepted again, so the next read cannot fail because of the refusal.
  s.sim_.core->refuseReportId(0xF3, false);

  // Unknown kind: false, value kept.
  RandomAccessParameter k("K", "", "Identification", "", sim::kHardwareIdAddress, 9, 4, "kept");
  EXPECT_FALSE(s.device.readRandomAccessParameter(k));
  EXPECT_EQ(k.Value(), "kept");

  // Families without the channel: reading and writing both answer false.
  s.device.set_ControllerType("U");
  s.sim_.core->clearLog();
  EXPECT_FALSE(s.device.readRandomAccessParameter(p));
  EXPECT_FALSE(s.device.writeRandomAccessParameter(p));
  EXPECT_TRUE(s.sentF3().empty());
}

}  // namespace
}  // namespace lv_device
