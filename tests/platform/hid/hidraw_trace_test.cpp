// The HID trace prints every exchange in hex, except the reports a thread
// exchanges while it holds a secret.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hid/hidraw_host.h"
#include "platform/hid/secret_exchange.h"
#include "platform/virtual_clock.h"
#include "support/fake_hidraw.h"
#include "support/hid_descriptors.h"

namespace {

class HidTrace : public ::testing::Test {
 protected:
  // The sink is in place before open(), and the tests count exactly three lines, so a successful
  // open must leave no line of its own.
  void SetUp() override {
    kernel.addNode(fakehid::controllerNode("/dev/hidraw2", fakehid::kTouchOnly, 0));
    // The feature answer and the USB string carry the same bytes c3 5a 96 0f, so one search for
    // "c3 5a" covers all three exchanges.
    kernel.answerFeature("/dev/hidraw2", 0x06, {0x06, 0xC3, 0x5A, 0x96, 0x0F, 0x00, 0x00, 0x00});
    kernel.setUsbString(128, {0x06, 0x03, 0xC3, 0x5A, 0x96, 0x0F});
    hid::setTraceSink([this](std::string_view line) { lines.emplace_back(line); });
    device = host->open("/dev/hidraw2", hid::Access::Write);
    ASSERT_TRUE(device);
  }
  // The sink captures this fixture, so it must go before the fixture does. Google Test calls
  // TearDown even after a fatal failure in SetUp.
  void TearDown() override { hid::setTraceSink({}); }

  // The three kinds of exchange that can carry a challenge or its answer.
  void exchange() {
    std::vector<std::uint8_t> challenge = {0x06, 0xC3, 0x5A, 0x96, 0x0F, 0x00, 0x00, 0x00};
    EXPECT_TRUE(device->setFeature(challenge));
    std::vector<std::uint8_t> answer(8, 0);
    // The first byte of the buffer tells hidraw which feature report to fetch.
    answer[0] = 0x06;
    EXPECT_TRUE(device->getFeature(answer));
    std::array<std::uint8_t, hid::kIndexedStringBytes> raw{};
    EXPECT_TRUE(device->indexedString(128, raw));
  }

  platform::VirtualClock clock;
  platform::ScopedClock scopedClock{clock};
  fakehid::FakeHidraw kernel;
  std::unique_ptr<hid::Host> host = hid::makeHidrawHost(kernel);
  std::unique_ptr<hid::Device> device;
  std::vector<std::string> lines;
};

TEST_F(HidTrace, EveryExchangeIsTracedInHex) {
  exchange();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "hid /dev/hidraw2 set-feature -> 8: 06 c3 5a 96 0f 00 00 00");
  EXPECT_EQ(lines[1], "hid /dev/hidraw2 get-feature -> 8: 06 c3 5a 96 0f 00 00 00");
  EXPECT_NE(lines[2].find("indexed-string -> 128: c3 5a 96 0f"), std::string::npos) << lines[2];
}

TEST_F(HidTrace, AReportExchangedWhileASecretIsHeldLeavesItsBytesOut) {
  {
    // The inner block bounds the time the secret is held; the exchanges run on the same thread.
    hid::SecretExchange secret;
    exchange();
  }
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("c3 5a"), std::string::npos) << line;
    EXPECT_NE(line.find("secret report, its bytes left out"), std::string::npos) << line;
  }
  // Device, kind of exchange and result stay readable; just the bytes are replaced.
  EXPECT_EQ(lines[0].rfind("hid /dev/hidraw2 set-feature -> 8:", 0), 0u) << lines[0];
  // Once the secret is let go, the trace shows bytes again.
  lines.clear();
  exchange();
  EXPECT_NE(lines[0].find("06 c3 5a"), std::string::npos);
}

}  // namespace
