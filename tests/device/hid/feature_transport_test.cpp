/*
 * Exercises the feature-report transport of one link against a simulated controller, from the
 * bytes on the wire to the buffer the caller gets back. The fixture opens the link and registers
 * handlers that answer reads with a predictable pattern and record writes, so a test can compare
 * what was asked, sent and returned. Payloads travel in 64-byte reports with an 8-byte header,
 * leaving 56 bytes for each chunk. Faults are armed on the controller just before the call they
 * should hit.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <numeric>
#include <thread>

#include "device/hid/usb_hid_communication.h"
#include "sim_fixture.h"

using UsbHid::usbHidCommunication;

namespace {

// Byte i is seed + 7 * i modulo 256, so neighbouring bytes differ and a shifted or swapped chunk
// shows up in a comparison.
std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7);
  return v;
}

// The link must be opened before the handlers matter; a failed assertion in SetUp keeps the test
// body from running.
struct Transport : hidtest::SimFixture {
  usbHidCommunication touch{0, 2, 8, 65, 0};
  std::vector<sim::TransportRead> requests;
  std::vector<std::vector<std::uint8_t>> writes;
  // Grows in step with writes: entry i is the address that came with writes[i].
  std::vector<std::uint32_t> writeAddresses;

  void SetUp() override {
    touch.findDevice(vid(), pid());
    ASSERT_TRUE(touch.isDeviceAttached());
    for (std::uint8_t code = 0x61; code <= 0x66; ++code) {
      controller->addTransportReadHandler(code, [this](const sim::TransportRead& r) {
        requests.push_back(r);
        // The seed is the low byte of address + code. Plain reads have address 0, so 0x64 answers
        // with pattern(n, 0x64); address 0x9006800C with code 0x62 gives 0x0C + 0x62 = 0x6E.
        return std::optional(pattern(r.count, static_cast<std::uint8_t>(r.address + r.code)));
      });
    }
    for (std::uint8_t code : {0x81, 0x82, 0x83}) {
      controller->addTransportWriteHandler(code, [this](const sim::TransportWrite& w) {
        writes.emplace_back(w.data.begin(), w.data.end());
        writeAddresses.push_back(w.address);
        return true;
      });
    }
  }
};

}  // namespace

// 1530 bytes at 56 a chunk make 27 full chunks (1512 bytes) and one of 18, hence 28 reports.
TEST_F(Transport, ParameterImageGoesInTwentyEightIndexedChunks) {
  const auto image = pattern(1530, 3);
  ASSERT_TRUE(touch.send_feature_report(0x81, image, 1530));
  const auto sent = sentFeatures();
  ASSERT_EQ(sent.size(), 28u);
  for (std::size_t k = 0; k < sent.size(); ++k) {
    ASSERT_EQ(sent[k].size(), 64u);
    EXPECT_EQ(sent[k][0], 0x08);
    EXPECT_EQ(sent[k][1], 0x81);
    // Bytes 2 and 3 hold the chunk index and bytes 4 and 5 the total length, both low byte first.
    // The total is the same in each chunk.
    EXPECT_EQ(sent[k][2] | (sent[k][3] << 8), static_cast<int>(k));
    EXPECT_EQ(sent[k][4] | (sent[k][5] << 8), 1530);
  }
  const auto& last = sent.back();
  // The last 18 bytes fill positions 8 to 25; the rest of the report must be zero rather than left
  // over from chunk 26.
  EXPECT_TRUE(std::equal(last.begin() + 8, last.begin() + 26, image.begin() + 27 * 56));
  EXPECT_TRUE(std::all_of(last.begin() + 26, last.end(), [](auto b) { return b == 0; }));
  // The controller hands over the image once, after joining the chunks, unlike the register write
  // further down, which arrives as two writes.
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], image);
}

TEST_F(Transport, PlainReadsOfZeroFiftySixAndHundredBytes) {
  std::vector<std::uint8_t> buffer(100, 0xEE);
  // A zero count succeeds without any traffic, and the empty log proves it.
  EXPECT_TRUE(touch.receive_feature_report(0x61, buffer, 0));
  EXPECT_TRUE(controller->log().empty());

  ASSERT_TRUE(touch.receive_feature_report(0x64, buffer, 56));
  EXPECT_EQ(controller->log().size(), 2u);  // one request, one chunk
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 56, pattern(56, 0x64).begin()));
  // The byte just past the requested 56 keeps its fill value, so nothing is written beyond the
  // count.
  EXPECT_EQ(buffer[56], 0xEE);

  controller->clearLog();
  ASSERT_TRUE(touch.receive_feature_report(0x61, buffer, 100));
  const auto log = controller->log();
  // One request plus chunks of 56 and 44 bytes.
  ASSERT_EQ(log.size(), 3u);
  const auto& request = log[0].bytes;
  // A plain read carries its count in byte 4, while an addressed read puts it in byte 2 and the
  // address in bytes 4 to 7.
  EXPECT_EQ(request, (std::vector<std::uint8_t>{0x06, 0x61, 0, 0, 100, 0, 0, 0}));
  EXPECT_EQ(buffer, pattern(100, 0x61));
}

TEST_F(Transport, AddressedReadTakesTheAddressFromTheBuffer) {
  // The buffer is both input and output: its first four bytes give the address 0x9006800C, low
  // byte first, and the reply then overwrites them.
  std::vector<std::uint8_t> buffer{0x0C, 0x80, 0x06, 0x90, 0, 0, 0, 0};
  ASSERT_TRUE(touch.receive_feature_report(0x62, buffer, 8));
  EXPECT_EQ(controller->log()[0].bytes,
            (std::vector<std::uint8_t>{0x06, 0x62, 8, 0, 0x0C, 0x80, 0x06, 0x90}));
  EXPECT_EQ(buffer, pattern(8, static_cast<std::uint8_t>(0x9006800C + 0x62)));
}

TEST_F(Transport, RefusedReadsLeaveTheBufferUntouched) {
  std::vector<std::uint8_t> buffer(100, 0xEE);
  EXPECT_FALSE(touch.receive_feature_report(0x65, buffer, 63));  // 62 at most
  EXPECT_FALSE(touch.receive_feature_report(0x70, buffer, 10));  // not a read code
  EXPECT_FALSE(touch.receive_feature_report(0x61, buffer, 101)); // longer than the buffer
  // The three calls above are turned down before any report leaves the host.
  EXPECT_TRUE(controller->log().empty());
  controller->refuseReportAt(3);  // the second chunk of three reports
  EXPECT_FALSE(touch.receive_feature_report(0x61, buffer, 100));
  controller->dropNextChunk();
  EXPECT_FALSE(touch.receive_feature_report(0x64, buffer, 100));
  // The first of the failed transfers had already brought 56 good bytes, yet none reached the
  // buffer: data is handed over only once the whole read has succeeded.
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](auto b) { return b == 0xEE; }));
  // This link never searched for a device, so it has no open handle to read from.
  usbHidCommunication closed{0, 2, 8, 65, 0};
  EXPECT_FALSE(closed.receive_feature_report(0x61, buffer, 10));
}

TEST_F(Transport, ChecksummedReadChecksTheSumAndKeepsTheBufferOnMismatch) {
  std::vector<std::uint8_t> buffer{0x00, 0x10, 0x00, 0x00, 0xAA, 0xAA};
  ASSERT_TRUE(touch.receive_feature_RQ(0x63, buffer, 6));
  EXPECT_EQ(buffer, pattern(6, static_cast<std::uint8_t>(0x1000 + 0x63)));

  const std::vector<std::uint8_t> address{0x00, 0x10, 0x00, 0x00, 0xAA, 0xAA};
  buffer = address;
  controller->corruptNextChunkSum();
  EXPECT_FALSE(touch.receive_feature_RQ(0x63, buffer, 6));
  // The address is still in place after the mismatch, so a caller can repeat the read with the
  // same buffer.
  EXPECT_EQ(buffer, address);
  EXPECT_FALSE(touch.receive_feature_RQ(0x62, buffer, 57));  // callers split longer ranges
  // Code 0x61 works as a plain read but is refused on the checksummed path.
  EXPECT_FALSE(touch.receive_feature_RQ(0x61, buffer, 4));
  EXPECT_TRUE(touch.receive_feature_RQ(0x62, buffer, 0));
}

TEST_F(Transport, ChecksummedWritesAreOneReportWithCountAndAddress) {
  std::vector<std::uint8_t> data{0x0C, 0x80, 0x06, 0x90, 0x01, 0x02, 0x03};
  ASSERT_TRUE(touch.send_feature_RQ(0x82, data, 3));
  const auto sent = sentFeatures();
  ASSERT_EQ(sent.size(), 1u);
  // The count of 3 excludes the four address bytes, and the byte after the payload is zero
  // padding.
  EXPECT_EQ(std::vector<std::uint8_t>(sent[0].begin(), sent[0].begin() + 12),
            (std::vector<std::uint8_t>{0x08, 0x82, 3, 0, 0x0C, 0x80, 0x06, 0x90, 1, 2, 3, 0}));
  EXPECT_EQ(writeAddresses.back(), 0x9006800Cu);
  std::vector<std::uint8_t> big(64, 0);
  // The buffer is long enough for 4 + 57 bytes, so it is the 56-byte payload limit that refuses
  // this one.
  EXPECT_FALSE(touch.send_feature_RQ(0x83, big, 57));
  EXPECT_FALSE(touch.send_feature_RQ(0x83, data, 4));  // data shorter than address + count
}

TEST_F(Transport, LongRegisterWriteAdvancesTheAddressChunkByChunk) {
  std::vector<std::uint8_t> data{0x00, 0x20, 0x00, 0x00};
  const auto bytes = pattern(100, 9);
  data.insert(data.end(), bytes.begin(), bytes.end());
  ASSERT_TRUE(touch.send_feature_report(0x82, data, 100));
  ASSERT_EQ(writes.size(), 2u);
  // The second chunk goes to 0x2000 + 56 = 0x2038, because each report is a complete write with
  // its own address.
  EXPECT_EQ(writeAddresses, (std::vector<std::uint32_t>{0x2000, 0x2000 + 56}));
  EXPECT_EQ(writes[0].size(), 56u);
  EXPECT_EQ(writes[1].size(), 44u);
  std::vector<std::uint8_t> joined = writes[0];
  joined.insert(joined.end(), writes[1].begin(), writes[1].end());
  EXPECT_EQ(joined, bytes);
}

TEST_F(Transport, VendorCommandPayloadLimits) {
  std::vector<std::uint8_t> seen;
  controller->addVendorCommandHandler(0x85, [&](std::span<const std::uint8_t> p) {
    seen.assign(p.begin(), p.end());
    return true;
  });
  std::vector<std::uint8_t> payload(70, 0);
  payload[0] = 0x85;
  payload[1] = 0x42;
  EXPECT_TRUE(touch.send_feature_report(0x84, payload, 8));
  // The handler gets the whole payload area, 64 bytes less the two header bytes, whatever count
  // the caller gave.
  ASSERT_EQ(seen.size(), 62u);
  EXPECT_EQ(seen[1], 0x42);
  // The first payload byte is the operation and selects the handler on the controller.
  EXPECT_EQ(sentFeatures().back()[2], 0x85);
  EXPECT_FALSE(touch.send_feature_report(0x84, payload, 70));  // refused whole, not cut
  EXPECT_TRUE(touch.send_feature_RQ(0x84, payload, 3));
  EXPECT_FALSE(touch.send_feature_RQ(0x84, payload, 8));
  EXPECT_FALSE(touch.send_feature_RQ(0x84, payload, 9));
  payload[0] = 0x99;  // an operation the controller does not know
  EXPECT_FALSE(touch.send_feature_report(0x84, payload, 8));
  EXPECT_FALSE(touch.send_feature_report(0x84, payload, 0));
}

TEST_F(Transport, PlainWriteStopsAtTheFirstRefusedChunk) {
  const auto image = pattern(1530, 1);
  controller->refuseReportAt(5);
  EXPECT_FALSE(touch.send_feature_report(0x81, image, 1530));
  // The refused fifth report is itself logged; the other 23 chunks of the image are never sent.
  EXPECT_EQ(sentFeatures().size(), 5u);
}

// Two callers on the two handles of one controller: the exchange lock keeps
// each request together with its own chunks.
TEST_F(Transport, ConcurrentReadsOnOneControllerDoNotInterleave) {
  usbHidCommunication params{0, 2, 8, 65, 0};
  params.findDevice(vid(), pid());
  ASSERT_TRUE(params.isDeviceAttached());
  controller->setLogging(false);
  std::atomic<int> bad{0};
  const auto worker = [&](usbHidCommunication& link, std::uint8_t code) {
    for (int i = 0; i < 200; ++i) {
      // A fresh zeroed buffer each round keeps data from an earlier read from passing the
      // comparison.
      std::vector<std::uint8_t> buffer(100);
      // The two codes seed patterns that differ in every position, so a chunk delivered to the
      // wrong thread is counted. The counter is atomic because both workers raise it.
      if (!link.receive_feature_report(code, buffer, 100) || buffer != pattern(100, code)) ++bad;
    }
  };
  std::thread a(worker, std::ref(touch), std::uint8_t{0x61});
  std::thread b(worker, std::ref(params), std::uint8_t{0x64});
  a.join();
  b.join();
  EXPECT_EQ(bad.load(), 0);
}
